/*
 * Makes the single annotation type, the text box with type 0, as picker entries, as map
 * annotations and as a matching path. Type -1 marks the nodes that only give the tree its shape.
 * It is also what an unknown name translates to, so creating an annotation by such a name returns
 * null.
 */
#include "annotationfactory.h"

#include "annotation.h"
#include "annotationtype.h"
#include "path.h"
#include "pathlibrary.h"
#include "point.h"

#include <QObject>

static const QString TEXT_BOX_IMAGE = QStringLiteral(":/annotationIcons/annotation.png");

static AnnotationType* makeTextBox(AnnotationType* parent)
{
    auto* item = new AnnotationType(parent, 0);
    item->setDisplayName(QObject::tr("Text Box Annotation"));
    item->setImageFile(TEXT_BOX_IMAGE);
    return item;
}

MapItem* AnnotationFactory::createItemTree(QObject* parent)
{
    auto* root = new AnnotationType(nullptr, -1);
    // The caller's parent takes the root, while the category handed back sits one level below it.
    root->setParent(parent);
    auto* category = new AnnotationType(root, -1);
    root->appendChild(category);
    category->appendChild(makeTextBox(category));
    return category;
}

QList<AnnotationType*> AnnotationFactory::CreateAnnotationTypes(QObject* parent)
{
    AnnotationType* textBox = makeTextBox(nullptr);
    textBox->setParent(parent);
    return {textBox};
}

Annotation* AnnotationFactory::CreateAnnotation(QObject* parent, MapWidget& map, int type)
{
    return type == 0 ? new Annotation(parent, map) : nullptr;
}

Annotation* AnnotationFactory::CreateAnnotation(QObject* parent, MapWidget& map, QString& name)
{
    return CreateAnnotation(parent, map, translateAnnotationTypeNameToInt(name));
}

int AnnotationFactory::translateAnnotationTypeNameToInt(const QString& name)
{
    return name == QLatin1String("Rectangular Annotation") ? 0 : -1;
}

Path* AnnotationFactory::createPathFromAnnotationType(QObject* parent, int type)
{
    Path* path = PathLibrary::Instance()->createNewPath();
    Q_CHECK_PTR(path);
    if (type == 0) {
        // The corners run round the rectangle from (0, 0) to (0, 100), and the first is not
        // repeated at the end.
        for (const QPointF& p : {QPointF(0, 0), QPointF(250, 0), QPointF(250, 100), QPointF(0, 100)})
            path->addPoint(new Point(parent, p.x(), p.y()));
    }
    return path;
}
