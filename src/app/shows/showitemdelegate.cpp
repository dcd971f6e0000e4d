/*
 * Hands the show to the base delegate and adds no behaviour.
 */
#include "showitemdelegate.h"

#include "show.h"

ShowItemDelegate::ShowItemDelegate(Show* show, QObject* parent) : PropertyItemDelegate(show, parent) {}
