/*
 * Keeps track of which model and delegate the property table shows, apart from the widget that
 * shows them. Each switch goes through display, which remembers the pair and passes it to the
 * widget if there is one; view() hands the remembered pair to a widget created later.
 */
#include "propertytable.h"

#include "propertytablewidget.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>

PropertyTable* PropertyTable::Instance()
{
    static PropertyTable* instance = new PropertyTable;
    return instance;
}

PropertyTableWidget* PropertyTable::view()
{
    // The main window's dock takes the widget over; a later window gets a new one.
    if (!m_view) {
        m_view = new PropertyTableWidget;
        if (m_model)
            m_view->display(m_model, m_delegate);
    }
    return m_view;
}

PropertyTableWidget* PropertyTable::existingView() const { return m_view; }

QAbstractItemModel* PropertyTable::model() const { return m_model; }

QAbstractItemDelegate* PropertyTable::itemDelegate() const { return m_delegate; }

QAbstractItemModel* PropertyTable::defaultModel() const { return m_defaultModel; }

void PropertyTable::display(QAbstractItemModel* model, QAbstractItemDelegate* delegate)
{
    m_model = model;
    m_delegate = delegate;
    if (m_view)
        m_view->display(model, delegate);
}

// Keeps the current delegate, so it suits only a model which that delegate can serve.
void PropertyTable::setModel(QAbstractItemModel* model)
{
    m_showingDefault = false;
    display(model, m_delegate);
}

void PropertyTable::setModel(QAbstractItemModel* model, QAbstractItemDelegate* delegate)
{
    m_showingDefault = false;
    display(model, delegate);
}

// While the default is on show the new model appears at once; a null model leaves the last display
// in place.
void PropertyTable::setDefaultModel(QAbstractItemModel* model)
{
    m_defaultModel = model;
    if (m_showingDefault)
        showDefaultModel();
}

// Does not refresh the view: the delegate takes effect at the next showDefaultModel, so set it
// before the default model.
void PropertyTable::setDefaultItemDelegate(QAbstractItemDelegate* delegate)
{
    m_defaultDelegate = delegate;
}

void PropertyTable::showDefaultModel()
{
    // Set even without a default model, so that a later setDefaultModel shows its model
    // immediately.
    m_showingDefault = true;
    if (m_defaultModel)
        display(m_defaultModel, m_defaultDelegate);
}

void PropertyTable::setEffectSelectionModel(QAbstractItemModel* model, QAbstractItemDelegate* delegate)
{
    m_effectSelectionModel = model;
    m_effectSelectionDelegate = delegate;
}

void PropertyTable::showEffectSelectionModel()
{
    if (!m_effectSelectionModel) {
        showDefaultModel();
        return;
    }
    display(m_effectSelectionModel, m_effectSelectionDelegate);
}
