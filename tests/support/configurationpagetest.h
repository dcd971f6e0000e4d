#pragma once

#include "config/configurationwidget.h"

#include <QAction>
#include <QDebug>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>

#include <memory>

// The fixture of the configuration page's tests: the page is built on first
// use, shown at a size that holds all its lists, and its children are found
// by object name. A test function that does not touch it builds none. A
// fixture may take another page (the one a map window holds).
class ConfigurationPageTest : public QObject
{
protected:
    std::unique_ptr<ConfigurationWidget> m_page;

    bool pageBuilt() const { return bool(m_page); }

    virtual ConfigurationWidget& page()
    {
        if (!m_page) {
            m_page = std::make_unique<ConfigurationWidget>();
            m_page->resize(1000, 700);
            m_page->show();
        }
        return *m_page;
    }

    template <class T>
    T* child(const char* name)
    {
        T* found = page().findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qWarning() << "no child" << name;
        return found;
    }

    // Triggers the enabled action of a view's menu that has this text.
    void triggerAction(QWidget* view, const QString& text)
    {
        for (QAction* action : view->actions()) {
            if (action->text() == text) {
                QVERIFY2(action->isEnabled(), qPrintable(text));
                action->trigger();
                return;
            }
        }
        QFAIL(qPrintable("no action " + text));
    }
};
