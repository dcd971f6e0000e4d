#pragma once

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

class Fixture;

// What every level of the output tree (controller, controller port, supply)
// does the same way with the level beneath it.
namespace OutputTree {

// Counts the changes of shape of every output tree (a controller, output,
// supply or supply port joined or left, a port read its uid) so that
// lookups by uid may keep an index until the next change.
quint64 version();
void changed();

// Offers a fixture to the child last used, then to the other children in
// order; true once one accepts it. A refusal changes nothing, so the hint is
// not asked twice.
template <typename Child>
bool offerFixture(Child* hint, const QList<Child*>& children, Fixture* fixture)
{
    if (!fixture)
        return false;
    if (hint && hint->insertFixture(fixture))
        return true;
    for (Child* child : children) {
        if (child && child != hint && child->insertFixture(fixture))
            return true;
    }
    return false;
}

// Asks the children in order to take the fixture off; true once one held it.
template <typename Child>
bool takeFixtureOff(const QList<Child*>& children, Fixture* fixture)
{
    if (!fixture)
        return false;
    for (Child* child : children) {
        if (child && child->removeFixture(fixture))
            return true;
    }
    return false;
}

// A display name is never emptied, and setting the same one is no change.
inline bool replaceName(QString& current, const QString& name)
{
    if (name.isEmpty() || name == current)
        return false;
    current = name;
    return true;
}

// A stored "name": a missing attribute reads as "empty attribute", an empty
// one keeps the current name.
inline void loadName(const QDomElement& element, const QString& attribute, QString& current)
{
    replaceName(current, element.attribute(attribute, QStringLiteral("empty attribute")));
}

// Clears every child (releasing what it holds below), then destroys them all.
template <typename Child>
void clearAndDestroy(QList<Child*>& children)
{
    for (Child* child : children) {
        if (child)
            child->clear();
    }
    const QList<Child*> doomed = children;
    children.clear();
    changed();
    qDeleteAll(doomed);
}

// Appends each child's element; a child that reports failure clears ok and is
// logged with its uid, and its element is appended all the same.
template <typename Child>
void appendChildElements(QDomDocument& doc, QDomElement& element, const QList<Child*>& children,
                         const char* failure, bool& ok)
{
    for (Child* child : children) {
        bool childOk = true;
        element.appendChild(child->createElement(doc, childOk));
        if (!childOk) {
            ok = false;
            qDebug() << failure << child->uid();
        }
    }
}

// The shared shape of reading one element of a list: a null element ends the
// list; otherwise make the object (handed out at once, also when its load
// fails), load it and move on to the next sibling of the same name.
template <typename T, typename Make>
bool readListElement(QDomElement& element, QString& error, T*& out, Make make)
{
    out = nullptr;
    if (element.isNull())
        return true;
    out = make();
    if (!out || !out->loadElement(element, error))
        return false;
    element = element.nextSiblingElement(element.tagName());
    return true;
}

} // namespace OutputTree
