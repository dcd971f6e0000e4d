/*
 * Checks the splash screen, the about dialog and the help client against a temporary program
 * folder. The application directory is set to a bin folder inside it, so help documents are
 * expected in the sibling help folder. File URLs go to a catcher object instead of the desktop and
 * message boxes go to scripted prompts, which lets a help test tell an opened document from a
 * reported error. The help tests share one catcher and one client, so each empties the list of
 * URLs before it asks for a document.
 */
#include "shell/aboutdialog.h"
#include "shell/onlinehelpclient.h"
#include "shell/productidentity.h"
#include "shell/splashscreen.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"
#include "zqcommon/apppaths.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>

// Catches the URLs the help client hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class TestSplashAbout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void versionLine();
    void splashDrawsBothLines();
    void aboutIsOneDialog();
    void aboutClosesOnClick_data();
    void aboutClosesOnClick();
    void missingHelpFile_data();
    void missingHelpFile();
    void presentHelpFileOpens();
    void builtUserGuideOpens();

private:
    QTemporaryDir m_appRoot;
    UrlCatcher m_catcher;
};

void TestSplashAbout::initTestCase()
{
    QDir(m_appRoot.path()).mkpath("bin");
    ZqCommonUtils::AppPaths::setApplicationDir(m_appRoot.filePath("bin"));
    // QDesktopServices calls the handler by its name, so open has to stay a slot that takes a
    // QUrl.
    QDesktopServices::setUrlHandler("file", &m_catcher, "open");
}

void TestSplashAbout::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler("file");
    ZqCommonUtils::AppPaths::setApplicationDir(QString());
}

void TestSplashAbout::versionLine()
{
    // The whole text is compared, so a new version or build number needs this literal changed,
    // together with the one in aboutIsOneDialog.
    QCOMPARE(ProductIdentity::versionLine(), QStringLiteral("Version: 2.6.2 20190326-196"));
    QVERIFY(ProductIdentity::noticeLine().contains(QChar(169)));
}

void TestSplashAbout::splashDrawsBothLines()
{
    SplashScreen splash;
    QCOMPARE(splash.pixmap().size(), QSize(600, 600));
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    const QImage drawn = splash.grab().toImage();
    // grab() renders what the widget paints over its picture, while pixmap() is the bare picture.
    // Both need the same format, or pixels that were never painted on could compare as different.
    const QImage plain = splash.pixmap().toImage().convertToFormat(drawn.format());
    // White text appears only in the band just above the bottom 40 pixels and in
    // the notice's line below it; nothing else of the picture changes.
    int changedAbove = 0;
    int changedElsewhere = 0;
    const int lineHeight = QFontMetrics(ProductIdentity::font()).height();
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 600; ++x) {
            if (drawn.pixel(x, y) == plain.pixel(x, y))
                continue;
            // With a line height of 16, the band runs from row 542 up to and including row 575 and
            // holds both lines of text.
            if (y >= 600 - 42 - lineHeight && y < 600 - 40 + lineHeight)
                ++changedAbove;
            else
                ++changedElsewhere;
        }
    }
    QVERIFY(changedAbove > 0);
    QCOMPARE(changedElsewhere, 0);
}

void TestSplashAbout::aboutIsOneDialog()
{
    // The dialog becomes a child of this local widget and is destroyed with it, so no pointer to
    // it may outlive the test.
    QWidget parent;
    AboutDialog::doShow(&parent);
    AboutDialog* first = AboutDialog::instance();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->versionLabel()->text(), QStringLiteral("Version: 2.6.2 20190326-196"));
    QCOMPARE(first->size(), QSize(600, 600));
    first->hide();
    AboutDialog::doShow(&parent);
    QCOMPARE(AboutDialog::instance(), first);
    QVERIFY(first->isVisible());
    QCOMPARE(parent.findChildren<AboutDialog*>().size(), 1);
    first->hide();
}

void TestSplashAbout::aboutClosesOnClick_data()
{
    QTest::addColumn<int>("target"); // 0 picture, 1 version line, 2 notice line
    QTest::newRow("picture") << 0;
    QTest::newRow("version line") << 1;
    QTest::newRow("notice line") << 2;
}

void TestSplashAbout::aboutClosesOnClick()
{
    QFETCH(int, target);
    // Static, so the parent and its dialog survive from one data row to the next, and a dialog
    // closed by one click is shown again for the following one.
    static QWidget parent;
    AboutDialog::doShow(&parent);
    AboutDialog* about = AboutDialog::instance();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QWidget* widget = about;
    if (target == 1)
        widget = about->versionLabel();
    else if (target == 2)
        widget = about->noticeLabel();
    // The point is relative to the clicked widget. For the picture it lies near the top, away from
    // the two labels.
    const QPoint where = target == 0 ? QPoint(300, 100) : widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, where);
    QVERIFY(!about->isVisible());
    QCOMPARE(about->result(), int(QDialog::Accepted));
}

void TestSplashAbout::missingHelpFile_data()
{
    QTest::addColumn<int>("document");
    QTest::addColumn<QString>("name");
    QTest::newRow("user guide") << 0 << "Lumaplot 3 User Guide.pdf";
    QTest::newRow("keyboard shortcuts") << 1 << "Lumaplot 3 Keyboard Shortcuts.pdf";
    QTest::newRow("tutorial") << 2 << "Lumaplot 3 Tutorial.pdf";
}

void TestSplashAbout::missingHelpFile()
{
    QFETCH(int, document);
    QFETCH(QString, name);
    ScriptedPrompts prompts;
    m_catcher.urls.clear();
    OnlineHelpClient* help = OnlineHelpClient::Instance();
    if (document == 0)
        help->showHelp();
    else if (document == 1)
        help->showKeyboardShortcuts();
    else
        help->showTutorial();

    QCOMPARE(prompts.calls.size(), 1);
    const PromptRequest box = prompts.lastCall().request;
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QStringLiteral("Lumaplot 3 Error"));
    // Both arguments are filled in by one arg() call, so a percent sign in the temporary path is
    // not substituted again. The expected path has bin already resolved away: root, then help,
    // then the name.
    QCOMPARE(box.text, QStringLiteral("Failed to find help file at file://%1/help/%2").arg(m_appRoot.path(), name));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(m_catcher.urls.isEmpty());
}

void TestSplashAbout::presentHelpFileOpens()
{
    QDir(m_appRoot.path()).mkpath("help");
    QFile pdf(m_appRoot.filePath("help/Lumaplot 3 Tutorial.pdf"));
    // Opening for writing creates an empty file, which is enough here: the client has to find the
    // document, not read it.
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    ScriptedPrompts prompts;
    m_catcher.urls.clear();
    OnlineHelpClient::Instance()->showTutorial();
    QVERIFY(prompts.calls.isEmpty());
    QCOMPARE(m_catcher.urls.size(), 1);
    QCOMPARE(m_catcher.urls.first().toLocalFile(), pdf.fileName());
    // If the file stayed, the tutorial row of missingHelpFile would find it when run after this
    // test.
    QFile::remove(pdf.fileName());
}

void TestSplashAbout::builtUserGuideOpens()
{
    // The guide the build typesets beside the program, where the program looks.
    ZqCommonUtils::AppPaths::setApplicationDir(QStringLiteral(LP_PROGRAM_DIR));
    ScriptedPrompts prompts;
    m_catcher.urls.clear();
    OnlineHelpClient::Instance()->showHelp();
    // Restored before the first check, because a failing QVERIFY returns at once and would leave
    // the program's directory set for later tests.
    ZqCommonUtils::AppPaths::setApplicationDir(m_appRoot.filePath("bin"));
    QVERIFY(prompts.calls.isEmpty());
    QCOMPARE(m_catcher.urls.size(), 1);
    const QString path = m_catcher.urls.first().toLocalFile();
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Lumaplot 3 User Guide.pdf"));
    // Comparing as QDir resolves the ".." in the expected folder, which a comparison of strings
    // would not.
    QCOMPARE(QFileInfo(path).dir(), QDir(QStringLiteral(LP_PROGRAM_DIR "/../help")));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    // A guide of several pages, not a stub.
    const qsizetype pages = bytes.count("/Type /Page") - bytes.count("/Type /Pages");
    // "/Type /Page" is also found inside "/Type /Pages", so the page tree nodes are subtracted:
    // six pages under one node give 7 - 1 = 6.
    QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
}

LP_TEST_MAIN(TestSplashAbout)
#include "tst_splashabout.moc"
