#include "effects/imagefadeeffect.h"
#include "groups/background.h"
#include "groups/group.h"
#include "map/backgroundlayer.h"
#include "map/mapwidget.h"
#include "selection/propertytablewidget.h"
#include "shell/quillon.h"
#include "shows/show.h"
#include "shows/showmodel.h"

#include "support/fakeclock.h"
#include "support/fakevisualizer.h"
#include "support/orientedphotos.h"
#include "support/propertycells.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"
#include "support/testmain.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

// Photos as phones and cameras store them, on their side with a note to
// turn them, taken through the window's two ways in: the map's Choose Image
// on the background page, and an image fade's Start Image cell. They show
// upright on the map and on the nodes, and again after the project is saved
// and opened, with the photo beside it or gone (the project's own copy).
class TestUprightPictures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void photosShowUpright_data();
    void photosShowUpright();

private:
    MapWidget* map() const { return m_window->mapWidget(); }
    BackgroundLayer* layer() const { return map()->backgroundLayer(); }
    void chooseFromMapMenu(const QString& entry, const QString& file);
    // F2 on the effect's cell, its file dialog answered with path, until the edit ends.
    bool chooseFile(const QString& cell, const QString& path);
    // The background as the map paints it at its natural size, zoom 1.
    QImage paintedBackground();
    static ImageFadeEffect* theImageFade();
    // The colours the effect gives nodes in the middles of its rectangle's quarters.
    static QImage nodeColours(ImageFadeEffect* fade);

    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
    FakeClock m_clock{QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0))};
};

void TestUprightPictures::initTestCase()
{
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    m_clock.install();
    QVERIFY(m_dir.isValid());
}

void TestUprightPictures::init()
{
    useFreshSettings();
    Preferences::Instance()->setShowDebugProperties(false);
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(showMainWindow(m_window, true));
}

void TestUprightPictures::cleanup()
{
    closeMainWindow(m_window);
    m_prompts.reset();
}

void TestUprightPictures::chooseFromMapMenu(const QString& entry, const QString& file)
{
    m_prompts->answerMenuEntry(entry);
    m_prompts->answerText(file);
    const QPoint at(40, 40);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, map()->mapToGlobal(at));
    QApplication::sendEvent(map(), &event);
    QCOMPARE(m_prompts->pendingAnswers(), 0);
}

bool TestUprightPictures::chooseFile(const QString& cell, const QString& path)
{
    PropertyTableWidget* table = PropertyTableWidget::Instance();
    if (!table->model())
        return false;
    const QModelIndex index = propertyValueCell(*table->model(), cell);
    if (!index.isValid())
        return false;
    m_prompts->answerText(path);
    // In view, as a cell a user edits is.
    table->scrollTo(index);
    table->setCurrentIndex(index);
    QTest::keyClick(table, Qt::Key_F2);
    // The chosen path rides in a carrier that ends the edit once painted.
    return QTest::qWaitFor([&] { return !table->indexWidget(index); });
}

QImage TestUprightPictures::paintedBackground()
{
    map()->setScale(1.0);
    const Background* b = layer()->background();
    const QPointF origin = map()->toApparentCoords(QPointF(b->getImageXOffset(), b->getImageYOffset()));
    QImage painted(b->getImageWidth(), b->getImageHeight(), QImage::Format_RGB32);
    painted.fill(Qt::black);
    QPainter painter(&painted);
    painter.translate(-origin);
    layer()->paintLayer(painter, int(origin.x()), int(origin.y()), painted.width(), painted.height(), false);
    return painted;
}

ImageFadeEffect* TestUprightPictures::theImageFade()
{
    for (Show* show : ShowModel::Instance()->listShows()) {
        for (Effect* effect : show->listEffects()) {
            if (auto* fade = qobject_cast<ImageFadeEffect*>(effect))
                return fade;
        }
    }
    return nullptr;
}

QImage TestUprightPictures::nodeColours(ImageFadeEffect* fade)
{
    // Half way through: both pictures are the start picture in one rectangle.
    const qint64 frame = fade->startFrame() + fade->duration() / 2;
    const QSizeF size(fade->getStartWidth(), fade->getStartHeight());
    QImage colours(2, 2, QImage::Format_RGB32);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const QPointF middle(fade->getStartX() + (quarter & 1 ? 0.75 : 0.25) * size.width(),
                             fade->getStartY() + (quarter & 2 ? 0.75 : 0.25) * size.height());
        colours.setPixel(quarter & 1, quarter >> 1, fade->colorAtPoint(frame, 0, middle, ZqColor(Qt::black)).rgba());
    }
    return colours;
}

void TestUprightPictures::photosShowUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("photoKept"); // beside the saved project when it is opened again
    for (int orientation = 1; orientation <= 8; ++orientation) {
        QTest::addRow("orientation %d, photo kept", orientation) << orientation << true;
        QTest::addRow("orientation %d, photo gone", orientation) << orientation << false;
    }
}

void TestUprightPictures::photosShowUpright()
{
    QFETCH(int, orientation);
    QFETCH(bool, photoKept);
    // Upright 32 x 64; stored 64 x 32 for orientations 5 to 8.
    const QSize upright(32, 64);
    const QString photo = m_dir.filePath(QStringLiteral("photo-%1.jpg").arg(orientation));
    QVERIFY(OrientedPhotos::writePhoto(photo, orientation, OrientedPhotos::upright(upright)));
    QString why;

    QTest::keyClick(m_window.get(), Qt::Key_5, Qt::ControlModifier); // the background page
    QCOMPARE(map()->activeLayer(), BackgroundLayerType);
    chooseFromMapMenu(QStringLiteral("Choose Image..."), photo);
    QCOMPARE(layer()->getBackgroundImage(), photo);
    QCOMPARE(layer()->background()->getDefaultImageWidth(), upright.width());
    QCOMPARE(layer()->background()->getDefaultImageHeight(), upright.height());
    QVERIFY2(OrientedPhotos::showsUpright(paintedBackground(), upright, &why), qPrintable(why));

    QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier); // the effects page
    Group* group = m_window->createGroup(0, 300, 300);
    QVERIFY(group);
    auto* fade = qobject_cast<ImageFadeEffect*>(m_window->addEffectToGroup(group->uid(), 10));
    QVERIFY(fade);
    QVERIFY(chooseFile(QStringLiteral("Start Image"), photo));
    QCOMPARE(fade->getStartImage(), photo);
    QVERIFY2(OrientedPhotos::showsUpright(fade->startPicture(), upright, &why), qPrintable(why));
    QVERIFY2(OrientedPhotos::showsUpright(nodeColours(fade), QSize(2, 2), &why), qPrintable(why));
    QCOMPARE(m_prompts->messageBoxes(), QStringList());

    const QString project = m_dir.filePath(QStringLiteral("show-%1.proj").arg(orientation));
    QVERIFY(m_window->saveProject(project));
    m_window->doNewProject();
    QVERIFY(!layer()->hasImage());
    QVERIFY(!theImageFade());
    if (!photoKept)
        QVERIFY(QFile::remove(photo));

    m_window->openProject(project);
    QCOMPARE(m_window->currentProjectFilename(), project);
    QCOMPARE(m_prompts->messageBoxes(), QStringList());
    QCOMPARE(layer()->getBackgroundImage(), photo);
    QCOMPARE(layer()->background()->getDefaultImageWidth(), upright.width());
    QCOMPARE(layer()->background()->getDefaultImageHeight(), upright.height());
    QVERIFY2(OrientedPhotos::showsUpright(paintedBackground(), upright, &why), qPrintable(why));
    fade = theImageFade();
    QVERIFY(fade);
    QCOMPARE(fade->getStartImage(), photo);
    QVERIFY2(OrientedPhotos::showsUpright(fade->startPicture(), upright, &why), qPrintable(why));
    QVERIFY2(OrientedPhotos::showsUpright(nodeColours(fade), QSize(2, 2), &why), qPrintable(why));
}

LP_TEST_MAIN(TestUprightPictures)
#include "tst_uprightpictures.moc"
