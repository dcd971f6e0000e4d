/*
 * Hands the background model to its base for both constructor arguments.
 */
#include "backgrounditemdelegate.h"

#include "background.h"

BackgroundItemDelegate::BackgroundItemDelegate(Background* model) : MapSelectionItemDelegate(model, model) {}
