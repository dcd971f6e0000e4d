/*
 * Hands the selection to MapSelectionItemDelegate for both constructor arguments, adding no
 * behaviour.
 */
#include "annotationselectionitemdelegate.h"

#include "annotationselection.h"

AnnotationSelectionItemDelegate::AnnotationSelectionItemDelegate(AnnotationSelection* selection)
    : MapSelectionItemDelegate(selection, selection)
{
}
