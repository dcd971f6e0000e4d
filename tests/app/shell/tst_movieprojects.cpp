#include "effects/painterinfo.h"
#include "effects/videoeffect.h"
#include "groups/group.h"
#include "map/mapwidget.h"
#include "selection/effectselection.h"
#include "selection/propertytablewidget.h"
#include "shell/quillon.h"
#include "shows/show.h"
#include "shows/showmodel.h"

#include "support/fakeclock.h"
#include "support/fakevisualizer.h"
#include "support/propertycells.h"
#include "support/scriptedprompts.h"
#include "support/shownwindow.h"
#include "support/testmain.h"
#include "support/testmovies.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

// Movies of the sizes phones and the web make, stored turned as phones store
// them, chosen in a Video effect's Video File cell: the window draws each
// upright with every column on the map and in the timeline, also after
// another movie came and went, and after the project holding it was saved
// and opened again through the File menu.
class TestMovieProjects : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void phoneAndWebMovies_data();
    void phoneAndWebMovies();

private:
    struct Movie
    {
        QString path;
        QImage upright; // every frame as it is shown
    };
    // On the effects page, a Video effect on a group of fixtures, selected.
    VideoEffect* placeVideo();
    // F2 on the effect's Video File cell, the open dialog answered with path,
    // until the edit ends.
    bool chooseMovie(const QString& path);
    // The window painted: the frame the effect drew on the map is the
    // movie's, every pixel, and each timeline thumbnail it asks for shows
    // the movie upright.
    void shows(VideoEffect* effect, const Movie& movie);

    QTemporaryDir m_dir;
    QList<Movie> m_movies;
    Movie m_other;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Quillon> m_window;
    FakeClock m_clock{QDateTime(QDate(2024, 5, 17), QTime(10, 30, 0))};
};

void TestMovieProjects::initTestCase()
{
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
    m_clock.install();
    QVERIFY(m_dir.isValid());
    const QList<int> asStored{1, 0, 0, 1};
    const struct
    {
        const char* name;
        QSize stored;
        QList<int> matrix; // a, b, c, d of the track header
    } made[] = {
        {"portrait.mp4", QSize(1080, 1920), asStored},
        {"upside down.mp4", QSize(360, 640), {-1, 0, 0, -1}},
        {"240p.mp4", QSize(426, 240), asStored},
        {"on its side.mp4", QSize(854, 480), {0, 1, -1, 0}},
        {"mirrored.mp4", QSize(1366, 768), {-1, 0, 0, 1}},
        {"anticlockwise.mp4", QSize(540, 960), {0, -1, 1, 0}},
        {"screen recording.mp4", QSize(750, 1334), asStored},
    };
    // Grey quarters in H.264 as phones store it, exact in its pixel format.
    QList<std::pair<QString, TestMovies::Spec>> specs;
    for (const auto& movie : made) {
        TestMovies::Spec spec = TestMovies::greyQuarters(movie.stored);
        spec.codec = QStringLiteral("libx264");
        spec.extra = QStringList{"-qp", "0"};
        specs.append({m_dir.filePath(movie.name), spec});
    }
    QString log;
    QVERIFY2(TestMovies::make(specs, &log), qPrintable(log));
    for (const auto& movie : made) {
        const QList<int>& m = movie.matrix;
        const QString path = m_dir.filePath(movie.name);
        QVERIFY(TestMovies::turn(path, m[0], m[1], m[2], m[3]));
        m_movies.append({path, TestMovies::shownGreyQuarters(movie.stored, m[0], m[1], m[2], m[3])});
    }
    // The last one takes the others' place for a while.
    m_other = m_movies.takeLast();
}

void TestMovieProjects::init()
{
    useFreshSettings();
    m_prompts = std::make_unique<ScriptedPrompts>();
    QVERIFY(showMainWindow(m_window, true));
    m_window->resize(1600, 1200);
    m_window->mapWidget()->setScale(1.0);
}

void TestMovieProjects::cleanup()
{
    closeMainWindow(m_window);
    m_prompts.reset();
}

VideoEffect* TestMovieProjects::placeVideo()
{
    for (int i = 0; i < 9; ++i)
        m_window->createFixture(-1, 110 + 80 * (i % 3), 110 + 80 * (i / 3));
    Group* group = m_window->createGroup(0, 215, 215);
    if (!group)
        return nullptr;
    QTest::keyClick(m_window.get(), Qt::Key_4, Qt::ControlModifier); // the effects page
    return qobject_cast<VideoEffect*>(m_window->addEffectToGroup(group->uid(), 18));
}

bool TestMovieProjects::chooseMovie(const QString& path)
{
    EffectSelection* selection = ShowModel::Instance()->activeShow()->effectSelection();
    PropertyTableWidget* table = PropertyTableWidget::Instance();
    if (table->model() != selection)
        return false;
    const QModelIndex index = propertyValueCell(*selection, QStringLiteral("Video File"));
    if (!index.isValid())
        return false;
    m_prompts->answerText(path);
    table->setCurrentIndex(index);
    QTest::keyClick(table, Qt::Key_F2);
    // The chosen path rides in a carrier that ends the edit once painted.
    return QTest::qWaitFor([&] { return !table->indexWidget(index); }) && m_prompts->pendingAnswers() == 0;
}

void TestMovieProjects::shows(VideoEffect* effect, const Movie& movie)
{
    QVERIFY(effect);
    QCOMPARE(QFileInfo(effect->getVideoPath()).canonicalFilePath(), QFileInfo(movie.path).canonicalFilePath());
    QCOMPARE(QSize(effect->getVideoWidth(), effect->getVideoHeight()), movie.upright.size());
    m_window->grab();
    const QString wrong = TestMovies::firstDifference(effect->framePicture(), movie.upright, 6);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Timeline rows of several heights: a thumbnail of each size.
    for (double rowHeight : {12.0, 21.0, 40.0}) {
        PainterInfo info;
        info.pixelsPerFrame = 1.0;
        info.pixelsPerRow = rowHeight;
        const QRectF r = effect->effectRectangle(info);
        const QRect drawn(qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height()));
        QImage timeline(drawn.right() + 8, drawn.bottom() + 8, QImage::Format_ARGB32);
        timeline.fill(Qt::magenta);
        QPainter painter(&timeline);
        effect->paintTimeline(painter, info, true);
        painter.end();
        for (int quarter = 0; quarter < 4; ++quarter) {
            const double fx = quarter & 1 ? 0.75 : 0.25, fy = quarter & 2 ? 0.75 : 0.25;
            const QRgb got = timeline.pixel(drawn.x() + int(fx * drawn.width()), drawn.y() + int(fy * drawn.height()));
            const QRgb want = movie.upright.pixel(int(fx * movie.upright.width()), int(fy * movie.upright.height()));
            QVERIFY2(qAbs(qRed(got) - qRed(want)) <= 12 && qAbs(qGreen(got) - qGreen(want)) <= 12,
                     qPrintable(QStringLiteral("row of %1: quarter %2 %3, not %4")
                                    .arg(rowHeight)
                                    .arg(quarter)
                                    .arg(got, 8, 16)
                                    .arg(want, 8, 16)));
        }
    }
}

void TestMovieProjects::phoneAndWebMovies_data()
{
    QTest::addColumn<int>("index");
    const char* names[] = {
        "portrait 1080 x 1920",           "360 x 640 filmed upside down",         "240p, 426 x 240",
        "854 x 480 filmed on its side", "1366 x 768 mirrored", "540 x 960 turned anticlockwise",
    };
    for (int i = 0; i < int(std::size(names)); ++i)
        QTest::newRow(names[i]) << i;
}

void TestMovieProjects::phoneAndWebMovies()
{
    QFETCH(int, index);
    const Movie& movie = m_movies.at(index);
    VideoEffect* effect = placeVideo();
    QVERIFY(effect);
    QVERIFY(chooseMovie(movie.path));
    QVERIFY2(m_prompts->messageBoxes().isEmpty(), qPrintable(m_prompts->messageBoxes().join('\n')));
    shows(effect, movie);
    if (QTest::currentTestFailed())
        return;

    // Another movie in its place, then back.
    QVERIFY(chooseMovie(m_other.path));
    shows(effect, m_other);
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    shows(effect, movie);
    if (QTest::currentTestFailed())
        return;

    // Saved, and opened again.
    const QString project = m_dir.filePath(QStringLiteral("movie.proj"));
    QFile::remove(project);
    m_prompts->answerText(project);
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFileInfo::exists(project));
    m_prompts->answerText(project);
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_prompts->pendingAnswers(), 0);
    QVERIFY2(m_prompts->messageBoxes().isEmpty(), qPrintable(m_prompts->messageBoxes().join('\n')));
    QCOMPARE(m_window->currentProjectFilename(), project);
    Show* show = ShowModel::Instance()->activeShow();
    QVERIFY(show);
    QCOMPARE(show->listEffects().size(), 1);
    auto* opened = qobject_cast<VideoEffect*>(show->listEffects().first());
    shows(opened, movie);
    if (QTest::currentTestFailed())
        return;
    // And another movie chosen in the opened project.
    QVERIFY(show->effectSelection()->removeAllAndAddEffects({opened}, QStringLiteral("Select Effect")));
    QVERIFY(chooseMovie(m_other.path));
    shows(opened, m_other);
}

LP_TEST_MAIN(TestMovieProjects)
#include "tst_movieprojects.moc"
