// What the main window does with things dropped on it (project files and
// fixture lists) and with double-clicks on the element picker's entries.
#include "quillon.h"

#include "prompts.h"

#include "groups/annotation.h"
#include "map/addresslayer.h"
#include "map/backgroundlayer.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "project/fixturefactory.h"
#include "shows/showmodel.h"
#include "undo/command.h"

#include <QDataStream>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kUriListFormat = QStringLiteral("text/uri-list");
const QString kFixtureListFormat = QStringLiteral("fixture/x-fixture");
const QString kFixtureTypeFormat = QStringLiteral("data/x-fixture-type");
const QString kGroupTypeFormat = QStringLiteral("data/x-group-type");
const QString kEffectTypeFormat = QStringLiteral("data/x-effect-type");
const QString kAnnotationTypeFormat = QStringLiteral("data/x-annotation-type");

// Where the picker's new groups and annotations go, from the map's top left.
constexpr int kPlacementOffset = 125;
constexpr int kAnnotationTop = 50;
constexpr int kAnnotationStepRight = 125;
constexpr int kAnnotationStepDown = 50;
// Annotations from a file can be of any size: the search for a free place
// gives up after this many passes and takes the last point it reached.
constexpr int kMaxAnnotationPasses = 10000;

// The one integer the picker's entries carry; false when the bytes do not hold one.
bool readPickedNumber(const QMimeData& data, const QString& format, qint32& value)
{
    QDataStream stream(data.data(format));
    stream >> value;
    return stream.status() == QDataStream::Ok;
}

} // namespace

bool Quillon::runCommand(Command* command)
{
    if (command && command->execute())
        return true;
    delete command;
    return false;
}

void Quillon::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data && (data->hasFormat(kUriListFormat) || data->hasFormat(kFixtureListFormat)))
        event->acceptProposedAction();
}

void Quillon::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data)
        return;
    if (data->hasFormat(kUriListFormat)) {
        event->acceptProposedAction();
        // Only the first file counts, and only when it is a project.
        const QList<QUrl> urls = data->urls();
        if (urls.isEmpty())
            return;
        const QString path = urls.first().toLocalFile();
        if (!path.isEmpty() && path.endsWith(QLatin1String(".proj"), Qt::CaseInsensitive))
            offerToSaveAndOpenProject(path);
        return;
    }
    if (data->hasFormat(kFixtureListFormat)) {
        event->acceptProposedAction();
        addFixturesFromList(data->text());
    }
}

void Quillon::addFixturesFromList(const QString& text)
{
    QString list = text;
    if (list.endsWith(QLatin1Char('\n')))
        list.chop(1);
    const QStringList lines = list.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    for (const QString& line : lines) {
        if (line.isEmpty())
            break;
        const QStringList fields = line.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        if (fields.size() < 3) {
            qDebug() << "Quillon: skipping a fixture list line of fewer than three fields:" << line;
            continue;
        }
        // The address field's first character code is the zero-based address.
        const QString& addressField = fields.at(2);
        const int code = addressField.isEmpty() ? 0 : addressField.at(0).unicode();
        if (code > 127) {
            qDebug() << "Quillon: skipping a fixture list line whose address lies outside 7-bit ASCII:" << line;
            continue;
        }
        const QString& name = fields.at(0);
        // A name the catalogue does not know gives model -1, which the command takes as model 0.
        const int model = FixtureFactory::fixtureNameIndex(name);
        runCommand(m_mapWidget->fixtureLayer()->createAddFixtureCommand(this, model, code + 1, name, -1, -1));
    }
}

void Quillon::handleDoubleClickedOnWidget(const QMimeData& mimeData)
{
    const int grid = m_mapWidget->gridSize();
    qint32 value = 0;

    if (mimeData.hasFormat(kFixtureTypeFormat)) {
        if (!readPickedNumber(mimeData, kFixtureTypeFormat, value) || value < 0 || value >= FixtureFactory::ModelCount)
            return;
        FixtureLayer* fixtures = m_mapWidget->fixtureLayer();
        Command* command = nullptr;
        if (m_mapWidget->activeLayer() == AddressLayerType) {
            // On the Patch page the fixture goes onto the port shown there.
            AddressLayer* address = m_mapWidget->addressLayer();
            command = fixtures->createAddFixtureCommand(this, value, -1, FixtureFactory::fixtureTypeName(value), -1,
                                                        address->getCurrentSupplyName(),
                                                        address->getCurrentPortNumber(), -1);
        } else {
            command = fixtures->createAddFixtureCommand(this, value, -1, -1);
        }
        if (!runCommand(command))
            return;
        m_mapWidget->setFocus(Qt::OtherFocusReason);
        m_mapWidget->ensureBottomFixtureVisible();
        return;
    }

    if (mimeData.hasFormat(kGroupTypeFormat)) {
        if (!readPickedNumber(mimeData, kGroupTypeFormat, value))
            return;
        const double centre = grid / 2 + kPlacementOffset;
        runCommand(m_mapWidget->groupLayer()->createAddGroupCommand(this, value, centre, centre));
        m_mapWidget->setFocus(Qt::OtherFocusReason);
        return;
    }

    if (mimeData.hasFormat(kEffectTypeFormat)) {
        if (!readPickedNumber(mimeData, kEffectTypeFormat, value))
            return;
        QString error;
        Command* command = ShowModel::Instance()->createAddEffectCommand(this, value, &error);
        if (command && command->execute())
            return;
        if (command)
            error = command->getLastError();
        delete command;
        PromptRequest r;
        r.icon = QMessageBox::Warning;
        r.title = tr("Add Effect Error");
        r.text = tr("Failed to add effect\n%1").arg(error);
        r.buttons = QMessageBox::Ok;
        r.parent = this;
        Prompts::instance()->messageBox(r);
        return;
    }

    if (mimeData.hasFormat(kAnnotationTypeFormat)) {
        if (!readPickedNumber(mimeData, kAnnotationTypeFormat, value))
            return;
        BackgroundLayer* background = m_mapWidget->backgroundLayer();
        // The first point no annotation covers: rightwards in steps, then a
        // row lower at the map's right edge.
        const double x0 = grid / 2 + kPlacementOffset;
        double x = x0;
        double y = grid / 2 + kAnnotationTop;
        const QList<Annotation*> annotations = background->annotations();
        for (int pass = 0; pass < kMaxAnnotationPasses; ++pass) {
            bool moved = false;
            for (const Annotation* annotation : annotations) {
                if (!annotation->rect().contains(QPointF(x, y)))
                    continue;
                moved = true;
                if (x + kAnnotationStepRight <= m_mapWidget->width()) {
                    x += kAnnotationStepRight;
                } else {
                    y += kAnnotationStepDown;
                    x = x0;
                }
            }
            if (!moved)
                break;
        }
        runCommand(background->createAddAnnotationCommand(this, value, x, y));
        m_mapWidget->setFocus(Qt::OtherFocusReason);
    }
}
