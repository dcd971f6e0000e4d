#pragma once

#include <QList>
#include <QtGlobal>

// Hierarchical state machines whose states are member functions of a small
// QObject owner. The template only knows entry (0) and exit (1); the owner's
// state functions decide everything else, including which events bubble up
// to an enclosing state (they call that state's function themselves).

// One state of the tree. The root has neither parent nor state.
template <typename StateFn>
class SMNode
{
public:
    SMNode() = default;
    SMNode(SMNode* parent, StateFn state) : parent(parent), state(state)
    {
        if (parent)
            parent->children.append(this);
    }
    ~SMNode() { qDeleteAll(children); }
    SMNode(const SMNode&) = delete;
    SMNode& operator=(const SMNode&) = delete;

    // Pre-order, depth first, node itself first: the first match wins.
    static SMNode* find(SMNode* node, StateFn fn)
    {
        if (!node)
            return nullptr;
        if (node->state && node->state == fn)
            return node;
        for (SMNode* child : node->children) {
            if (SMNode* found = find(child, fn))
                return found;
        }
        return nullptr;
    }

    SMNode* parent = nullptr;
    StateFn state = nullptr;
    QList<SMNode*> children;
};

// The machine. Event must have a default constructor and the public fields
// `payload` and `type`. The owner's nested SMImpl derives from this, adds the
// owner's nodes under root() in its constructor and then calls start().
template <typename Owner, typename Event, typename StateFn = void (Owner::*)(Event&)>
class SM
{
public:
    using StateFnType = StateFn;
    using Node = SMNode<StateFn>;

    SM(Owner* owner, StateFn initialState) : homeState(initialState), m_owner(owner)
    {
        if (!m_owner)
            qFatal("SM: no owner");
    }
    virtual ~SM() = default;
    SM(const SM&) = delete;
    SM& operator=(const SM&) = delete;

    // Hands the event to the current state.
    void event(Event& e)
    {
        if (!m_current || !m_current->state)
            qFatal("SM: no current state");
        (m_owner->*(m_current->state))(e);
    }

    // Exits from the current state up to the nearest state whose subtree holds
    // the target, then enters downwards to the target. `current` changes only
    // after the last entry call, so entry and exit actions still see the old one.
    void transitionTo(StateFn next, const Event& trigger)
    {
        Q_ASSERT_X(next != nullptr, "SM::transitionTo", "nextState != NULL");
        if (!next)
            qFatal("nextState != NULL");
        Node* target = Node::find(&m_root, next);
        // Both owners only name states of their own tree; anything else is
        // ignored rather than leaving the machine without a current state.
        if (!target)
            return;

        Event e{};
        e.payload = trigger.payload;
        e.type = 1;
        Node* c = m_current;
        while (c && c != &m_root) {
            if (Node::find(c, next))
                break;
            (m_owner->*(c->state))(e);
            c = c->parent;
        }

        QList<Node*> path;
        for (Node* n = target; n && n != c; n = n->parent)
            path.prepend(n);
        if (path.isEmpty())
            path.append(target); // the target is c itself: entry only

        e.type = 0;
        for (Node* n : path)
            (m_owner->*(n->state))(e);
        m_current = target;
    }

    StateFn currentState() const { return m_current ? m_current->state : nullptr; }
    // Whether fn is the current state or one of its ancestors.
    bool isIn(StateFn fn) const
    {
        for (Node* n = m_current; n && n->state; n = n->parent) {
            if (n->state == fn)
                return true;
        }
        return false;
    }

    // A state the owner returns to; the owner's state functions rewrite it.
    StateFn homeState;

protected:
    Node* root() { return &m_root; }
    Node* add(Node* parent, StateFn fn) { return new Node(parent, fn); }
    // Starts silently in the initial state: no entry event.
    void start(StateFn initialState)
    {
        m_current = Node::find(&m_root, initialState);
        if (!m_current || !m_current->state)
            qFatal("SM: the initial state is not in the tree");
    }

private:
    Owner* m_owner;
    Node m_root;
    Node* m_current = nullptr;
};
