/*
 * Lays out a strip with the tab bar and an expanding padding widget beside it, and keeps callers
 * and the bar in step. activateTab moves the bar; the bar's change signal comes back through
 * on_tabBar_currentChanged, which passes it on as currentChanged.
 */
#include "mapwidgetselector.h"

#include "mapwidgettabbar.h"
#include "tabpadding.h"

#include <QBoxLayout>

struct MapWidgetSelector::Impl
{
    MapWidgetTabBar* tabBar = nullptr;
};

MapWidgetSelector::MapWidgetSelector(QWidget* parent) : QWidget(parent), pi(std::make_unique<Impl>())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row);

    pi->tabBar = new MapWidgetTabBar(this);
    pi->tabBar->setObjectName(QStringLiteral("tabBar"));
    row->addWidget(pi->tabBar, 0);
    auto* padding = new TabPadding(this);
    padding->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    row->addWidget(padding);

    // The order of these calls fixes the indexes: Fixtures is 0, Groups is 2 and Configuration is
    // 5.
    pi->tabBar->addTab(tr("Fixtures"));
    pi->tabBar->addTab(tr("Patch"));
    pi->tabBar->addTab(tr("Groups"));
    pi->tabBar->addTab(tr("Effects"));
    pi->tabBar->addTab(tr("Background"));
    pi->tabBar->addTab(tr("Configuration"));

    // Binds on_tabBar_currentChanged through the object name set above, so renaming either one
    // cuts the link without a build error. Connecting after the tabs are added keeps signals sent
    // while the bar fills from being relayed.
    QMetaObject::connectSlotsByName(this);
}

MapWidgetSelector::~MapWidgetSelector() = default;

int MapWidgetSelector::activeTab() const
{
    return pi->tabBar->currentIndex();
}

MapWidgetTabBar* MapWidgetSelector::tabBar() const
{
    return pi->tabBar;
}

void MapWidgetSelector::activateTab(int index)
{
    Q_ASSERT_X(index >= 0 && index < pi->tabBar->count(), "MapWidgetSelector::activateTab",
               "index >= 0 && index < pi->tabBar->count()");
    if (index != pi->tabBar->currentIndex())
        pi->tabBar->setCurrentIndex(index);
}

void MapWidgetSelector::on_tabBar_currentChanged(int index)
{
    emit currentChanged(index);
    Q_ASSERT_X(index >= 0 && index < pi->tabBar->count(), "MapWidgetSelector::on_tabBar_currentChanged",
               "index >= 0 && index < pi->tabBar->count()");
    if (index != pi->tabBar->currentIndex())
        pi->tabBar->setCurrentIndex(index);
}
