/*
 * Drives the file cells of the effect property table as a user would, with F2 and scripted
 * answers, then checks the effect, the message boxes and the undo stack. init() builds a show, a
 * selection and the table for each test and cleanup() takes them down, while the movies and
 * pictures lie in one temporary directory kept for the whole run. A test adds an effect through
 * add(), which selects it and empties the undo stack, then calls chooseFile(), which returns once
 * the edit is over. A file taken must leave one undo step, a refused one none.
 */
#include "support/largepictures.h"
#include "support/messagecatcher.h"
#include "support/orientedphotos.h"
#include "support/propertycells.h"
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/testmain.h"
#include "support/testmovies.h"

#include "effects/effectfactory.h"
#include "effects/imagefadeeffect.h"
#include "effects/videoeffect.h"
#include "selection/effectselection.h"
#include "selection/propertytablewidget.h"
#include "video/videoabstractionlayer.h"
#include "zqcommon/apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The type numbers handed to EffectFactory::CreateEffect(). The tests cast the result with
// qobject_cast, so a number that makes another class fails at once.
enum Type { ImageFade = 10, Video = 18 };

// Answers like the scripted prompts, and lets the window under a message box
// paint what is due, as the box's own event loop does while it waits.
class PaintingPrompts : public ScriptedPrompts
{
public:
    PromptAnswer messageBox(const PromptRequest& request) override
    {
        // The answer is fetched first, then the table is repainted while the caller still waits
        // for it. If that caller is itself inside a paint, Qt prints the "Recursive repaint"
        // warning that aFileThatIsNoMovieKeepsTheMovie() looks for.
        const PromptAnswer answer = ScriptedPrompts::messageBox(request);
        PropertyTableWidget::Instance()->viewport()->update();
        QCoreApplication::processEvents();
        return answer;
    }
};

} // namespace

// The file cells of the effect property table: a file the effect cannot use
// changes nothing and leaves no undo step, its message box paints nothing
// twice, and the undo of a file taken restores what came with it.
class TestEffectFileCells : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void aFileThatIsNoMovieKeepsTheMovie();
    void undoOfAMovieBringsBackItsOutTime();
    void aFileThatIsNoPictureKeepsTheImage();
    void picturesUpTo100Megapixels_data();
    void picturesUpTo100Megapixels();

private:
    // Null if the show makes no effect; qobject_cast passes null on, so the callers' QVERIFY
    // catches it.
    Effect* add(int type);
    QModelIndex cell(const QString& name) const;
    // F2 on the cell, the open dialog answered with path, until the edit ends.
    bool chooseFile(const QString& name, const QString& path);
    QString writeFile(const QString& name, const QByteArray& bytes);

    // Lives as long as the test object and removes its files with it, so what initTestCase()
    // writes is there for each test.
    QTemporaryDir m_dir;
    QString m_demo;
    QString m_other;
    // Made anew by init() and deleted by cleanup(), like the prompts and the selection. The table
    // is the shared Instance() and is only hidden.
    ShowTestBed* m_bed = nullptr;
    PaintingPrompts* m_prompts = nullptr;
    EffectSelection* m_sel = nullptr;
    PropertyTableWidget* m_table = nullptr;
};

void TestEffectFileCells::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The demo movie a new video effect starts with, ten seconds long.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
    // Resources lies beside bin, not inside it. With bin as the application directory, a new video
    // effect starts with Resources/demo.mov, which aFileThatIsNoMovieKeepsTheMovie() confirms.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Resources")));
    ZqCommonUtils::AppPaths::setApplicationDir(m_dir.filePath(QStringLiteral("bin")));
    m_demo = m_dir.filePath(QStringLiteral("Resources/demo.mov"));
    TestMovies::Spec spec;
    spec.seconds = 10;
    QString log;
    QVERIFY2(TestMovies::make(m_demo, spec, &log), qPrintable(log));
    // Three seconds against the demo's ten, so a change of movie shows in the duration and in the
    // out time.
    m_other = m_dir.filePath(QStringLiteral("other.mov"));
    spec.seconds = 3;
    QVERIFY2(TestMovies::make(m_other, spec, &log), qPrintable(log));
}

void TestEffectFileCells::cleanupTestCase()
{
    ZqCommonUtils::AppPaths::setApplicationDir(QString());
}

void TestEffectFileCells::init()
{
    m_bed = new ShowTestBed;
    // Has to be in place before add() asks the show for an effect.
    Show::setEffectCreator([](QObject* parent, IPanAndScale* pan, int type, bool) -> Effect* {
        return EffectFactory::CreateEffect(parent, pan, type);
    });
    m_prompts = new PaintingPrompts;
    Show* show = m_bed->show();
    ShowModel::Instance()->setShowActive(show->uid());
    m_sel = new EffectSelection(nullptr);
    m_sel->setShow(show);
    m_table = PropertyTableWidget::Instance();
    m_table->resize(500, 600);
    m_table->show();
    // Key presses and paints need a window on screen. If this fails, Qt Test skips the test
    // function and still calls cleanup().
    QVERIFY(QTest::qWaitForWindowExposed(m_table));
    // Comes last, so that nothing done while setting up is counted as an undo step.
    UndoManager::Instance()->clear();
}

void TestEffectFileCells::cleanup()
{
    m_table->hide();
    // The selection was given the bed's show, so it goes before the bed.
    delete m_sel;
    m_sel = nullptr;
    delete m_prompts;
    m_prompts = nullptr;
    delete m_bed;
    m_bed = nullptr;
}

Effect* TestEffectFileCells::add(int type)
{
    Effect* e = m_bed->show()->addEffect(type, 0, 100, 0, false, false);
    // cell() looks cells up through the selection, so the effect must be selected before a test
    // can edit it. Clearing the stack afterwards leaves later counts with the edit alone.
    if (e && m_sel->removeAllAndAddEffects({e}, "Select Effect"))
        UndoManager::Instance()->clear();
    return e;
}

QModelIndex TestEffectFileCells::cell(const QString& name) const
{
    return propertyValueCell(*m_sel, name);
}

bool TestEffectFileCells::chooseFile(const QString& name, const QString& path)
{
    const QModelIndex index = cell(name);
    if (!index.isValid())
        return false;
    // The answer must be waiting before F2 is pressed, because the dialog asks for it while the
    // edit runs.
    m_prompts->answerText(path);
    m_table->setCurrentIndex(index);
    // F2 puts a widget into the cell. The wait below ends when that widget is gone, or gives false
    // after the five seconds qWaitFor() allows by default.
    QTest::keyClick(m_table, Qt::Key_F2);
    // The chosen path rides in a carrier that ends the edit once painted.
    return QTest::qWaitFor([&] { return !m_table->indexWidget(index); });
}

QString TestEffectFileCells::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too and gives an empty path. On success the file is
    // flushed and closed when it goes out of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestEffectFileCells::aFileThatIsNoMovieKeepsTheMovie()
{
    auto* video = qobject_cast<VideoEffect*>(add(Video));
    QVERIFY(video);
    const QString demo = video->getVideoPath();
    // Canonical paths are compared because one file can be spelled in several ways, for instance
    // through a symbolic link.
    QCOMPARE(QFileInfo(demo).canonicalFilePath(), QFileInfo(m_demo).canonicalFilePath());
    const double outTime = video->getOutTime();
    // The name ends in .mov but the content is text, so the suffix alone cannot get the file
    // refused.
    const QString notAMovie = writeFile(QStringLiteral("x.mov"), "This is a text file, not a movie.\n");

    MessageCatcher catcher;
    QVERIFY(chooseFile(QStringLiteral("Video File"), notAMovie));
    QCOMPARE(m_prompts->messageBoxes().size(), 1);
    QVERIFY2(m_prompts->messageBoxes().first().startsWith(QStringLiteral("Failed to Open Video|")),
             qPrintable(m_prompts->messageBoxes().first()));
    for (const QString& line : catcher.warnings())
        QVERIFY2(!line.contains(QLatin1String("Recursive repaint")), qPrintable(line));

    // The movie plays on as it was, and nothing is left to undo.
    QCOMPARE(video->getVideoPath(), demo);
    QCOMPARE(video->getVideoDuration(), 10.0);
    QCOMPARE(video->getOutTime(), outTime);
    // The layer is asked as well as the effect: the effect could still report ten seconds after
    // its layer had lost the movie.
    QCOMPARE(video->layer()->getVideoDuration(), 10.0);
    QCOMPARE(cell(QStringLiteral("Video File")).data().toString(), QStringLiteral("demo.mov"));
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

void TestEffectFileCells::undoOfAMovieBringsBackItsOutTime()
{
    auto* video = qobject_cast<VideoEffect*>(add(Video));
    QVERIFY(video);
    const QString demo = video->getVideoPath();
    const double outTime = video->getOutTime();
    QVERIFY(chooseFile(QStringLiteral("Video File"), m_other));
    QCOMPARE(video->getVideoPath(), m_other);
    QCOMPARE(video->getOutTime(), 4.0); // the new movie's length and a second
    // Path and out time changed in a single step, so one undo has to bring back both.
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);

    UndoManager::Instance()->undo();
    QCOMPARE(QFileInfo(video->getVideoPath()).canonicalFilePath(), QFileInfo(demo).canonicalFilePath());
    QCOMPARE(video->getVideoDuration(), 10.0);
    QCOMPARE(video->getOutTime(), outTime);
    UndoManager::Instance()->redo();
    QCOMPARE(video->getVideoPath(), m_other);
    QCOMPARE(video->getOutTime(), 4.0);
}

void TestEffectFileCells::aFileThatIsNoPictureKeepsTheImage()
{
    auto* fade = qobject_cast<ImageFadeEffect*>(add(ImageFade));
    QVERIFY(fade);
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString end = m_dir.filePath(QStringLiteral("end.png"));
    QVERIFY(picture.save(end));
    // Set on the effect directly, not through the cell, so the undo count below concerns only the
    // refused file.
    fade->setEndImage(end);
    const QString notAPicture = writeFile(QStringLiteral("x.png"), "This is a text file, not a picture.\n");

    QVERIFY(chooseFile(QStringLiteral("End Image"), notAPicture));
    // Comparing the whole list also proves that there was exactly one box.
    QCOMPARE(m_prompts->messageBoxes(),
             QStringList{"Image Not Found/Invalid File|The file '" + notAPicture
                         + "' is not a picture this program can read, so it cannot be the end image. Please choose a "
                           "picture file, such as a PNG or JPEG image, and try again."});
    QCOMPARE(fade->getEndImage(), end);
    QCOMPARE(UndoManager::Instance()->undoCount(), 0);
}

void TestEffectFileCells::picturesUpTo100Megapixels_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("box"); // none when the picture is taken; %1: the path
    const QString photo = m_dir.filePath(QStringLiteral("venue.jpg"));
    // Qt Test calls this function before init() runs for the rows, so only m_dir can be used here,
    // not the bed or the table.
    QVERIFY(LargePictures::writePhoto(photo));
    QTest::newRow("a 48-megapixel phone photo") << photo << QSize(8000, 6000) << QString();
    const QString past = m_dir.filePath(QStringLiteral("past.png"));
    // 9000 × 12000 is 108 million pixels. Scaling both sides by the square root of 100/108, about
    // 0.9623, gives the 8660 × 11547 in the message, which is 99,997,020 pixels and just within
    // the limit.
    QVERIFY(LargePictures::writePng(past, QSize(9000, 12000)));
    QTest::newRow("108 megapixels")
        << past << QSize()
        << "Image Too Large|The picture '%1' is too large to be the start image. It is 9000 × 12000 pixels (108 "
           "megapixels); the program takes pictures of up to 100 megapixels, such as 8660 × 11547 pixels for this "
           "one. Please scale it down and try again.";
    // Stored on its side with a quarter turn to make: taken, and told, by its upright size.
    const QString upright = m_dir.filePath(QStringLiteral("upright.jpg"));
    QVERIFY(OrientedPhotos::writePhoto(upright, 6));
    QTest::newRow("a phone photo taken upright") << upright << QSize(32, 64) << QString();
    const QString uprightPast = m_dir.filePath(QStringLiteral("upright-past.jpg"));
    // Stored as 12000 × 9000, yet the message must name 9000 × 12000, the size after the turn.
    QVERIFY(OrientedPhotos::writeFile(
        uprightPast,
        OrientedPhotos::withStatedSize(OrientedPhotos::photo(OrientedPhotos::upright(), 6), QSize(12000, 9000))));
    QTest::newRow("108 megapixels taken upright")
        << uprightPast << QSize()
        << "Image Too Large|The picture '%1' is too large to be the start image. It is 9000 × 12000 pixels (108 "
           "megapixels); the program takes pictures of up to 100 megapixels, such as 8660 × 11547 pixels for this "
           "one. Please scale it down and try again.";
}

// The start image chosen in its cell's file dialog.
void TestEffectFileCells::picturesUpTo100Megapixels()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QString, box);
    auto* fade = qobject_cast<ImageFadeEffect*>(add(ImageFade));
    QVERIFY(fade);
    const QString before = fade->getStartImage();

    QVERIFY(chooseFile(QStringLiteral("Start Image"), file));
    if (box.isEmpty()) {
        QCOMPARE(m_prompts->messageBoxes(), QStringList());
        QCOMPARE(fade->getStartImage(), file);
        // The picture must arrive in its full size; a copy scaled down on loading would fail here.
        QCOMPARE(fade->startPicture().size(), size);
        QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    } else {
        QCOMPARE(m_prompts->messageBoxes(), QStringList{box.arg(file)});
        QCOMPARE(fade->getStartImage(), before);
        QCOMPARE(UndoManager::Instance()->undoCount(), 0);
    }
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc file has to be included below,
// after the class.
LP_TEST_MAIN(TestEffectFileCells)
#include "tst_effectfilecells.moc"
