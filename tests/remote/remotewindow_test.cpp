// The remote commands in the real main window (offscreen) against the real server: the
// dialogs' controls, the download with its progress bar and cancel button, the recently-
// used entry, a wrong password, and a second command refused while one runs.
#include "mainformfixture.h"
#include "remotefixture.h"

#include "app/remoteretrieval.h"
#include "app/window/connectiondialog.h"
#include "app/window/remotedialog.h"
#include "app/window/remotewindowui.h"
#include "app/window/widgetseams.h"
#include "remote/connectionsettings.h"
#include "remote/tcrypt.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <csignal>
#include <functional>

using namespace runscope;
using namespace runscope::test;

namespace {

// Runs `step` once `ready` holds (checked every 20 ms inside whatever loop runs), at most
// for 20 seconds; then the next one.
class Steps : public QObject {
public:
    // Queues a step behind a readiness check; steps run strictly in the order they were added, and
    // a step is never skipped: a later check is not looked at until every earlier step has run.
    void add(std::function<bool()> ready, std::function<void()> step)
    {
        m_steps.push_back({std::move(ready), std::move(step)});
    }
    // The timer fires inside whatever event loop is spinning, including the nested loops of modal
    // dialogs that the tested action opens. That is how steps can drive those dialogs while the
    // triggering call is still blocked.
    void start()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Ticks are counted only while steps remain, and across all steps together: 1000 ticks
            // of 20 ms give about 20 s in total, not per step. After that the timer stops and
            // allDone stays false.
            if (m_next >= m_steps.size() || ++m_ticks > 1000) {
                m_timer.stop();
                return;
            }
            // A step that clicks or opens a dialog may spin a nested loop in which this handler
            // fires again. m_running keeps the next step from starting inside the one still on the
            // stack.
            if (m_running || !m_steps[m_next].first())
                return;
            m_running = true;
            // The callable is copied and m_next advanced before the call. A nested tick then sees
            // the following step, and an add() from inside a step, which may reallocate m_steps,
            // cannot destroy the running function.
            auto step = m_steps[m_next++].second;
            step();
            m_running = false;
        });
        m_timer.start();
    }
    // Becomes false for good once the tick limit stops the timer early, so the tests check it
    // right after the blocking trigger.
    bool allDone() const { return m_next == m_steps.size(); }

private:
    std::vector<std::pair<std::function<bool()>, std::function<void()>>> m_steps;
    std::size_t m_next = 0;
    int m_ticks = 0;
    bool m_running = false;
    QTimer m_timer;
};

// Each test gets a main form on the ini file in the fixture's temporary folder, a remote password
// stored there, and access to the remote dialog's widgets.
struct RemoteWindow : MainFormFixture {
    void SetUp() override
    {
        REQUIRE_SERVER();
        MainFormFixture::SetUp();
        // The QSettings object is scoped, so its values are written to the ini before the form is
        // built from it. Known hosts go to the test's temporary folder, and the stall limit is 10
        // s unless a test raises it.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("RemoteDefaults/KnownHostsFile"), dir.path() + QStringLiteral("/known_hosts"));
        s.setValue(QStringLiteral("RemoteDefaults/StallSeconds"), 10);
    }
    // Stores host, port and user of the shared test server, together with the given password
    // encrypted with the cipher key from the same ini's remote configuration. The form later reads
    // this as its saved connection.
    void storePassword(const QByteArray &plain)
    {
        QSettings s(ini, QSettings::IniFormat);
        ConnectionSettings c;
        c.host = QStringLiteral("127.0.0.1");
        c.port = QString::number(RemoteServer::instance().server.port());
        c.user = SshServer::user();
        c.password = plain;
        EncryptText(c.password, RemoteConfig::Load(s).cipherKeyText);
        WriteConnectionSettings(s, c);
    }
    // With the keychain off, the password can only come from the ini written by storePassword.
    // processEvents lets the shown window settle before a test triggers actions.
    TMainForm &startExpert()
    {
        MainFormOptions o;
        o.arguments = {QStringLiteral("/expertMode")};
        o.script = &script;
        o.opener = &opener;
        o.programFolder = program;
        o.settings = SettingsStore(ini);
        o.useKeychain = false;
        form = std::make_unique<TMainForm>(o);
        form->show();
        QApplication::processEvents();
        return *form;
    }
    TRemoteDialog &dialog() const { return *form->remoteWindowUi()->RemoteDialog; }
    TConnectionDialog &connection() const { return *form->remoteWindowUi()->ConnectionDialog; }
    // One string per list row, name and size column joined by a space, e.g. "old.zip 0", so a
    // whole listing compares in one expectation.
    QStringList rows() const
    {
        QStringList r;
        for (int i = 0; i < dialog().ListView->topLevelItemCount(); ++i)
            r << dialog().ListView->topLevelItem(i)->text(0) + QLatin1Char(' ') +
                     dialog().ListView->topLevelItem(i)->text(1);
        return r;
    }
    // Exact match on the name column only; returns nullptr when absent, and the tests dereference
    // the result directly.
    QTreeWidgetItem *row(const QString &name) const
    {
        const auto found = dialog().ListView->findItems(name, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The dialog counts as ready only when it shows, no remote request is pending and the listing
    // has arrived with at least one row.
    bool dialogReady() const
    {
        return dialog().isVisible() && !dialog().busy() && dialog().ListView->topLevelItemCount() > 0;
    }
};

TEST_F(RemoteWindow, BrowseDownloadOpenAndReopenFromTheRecentList)
{
    // The correct password, so the action goes straight to the remote dialog without the
    // connection dialog.
    storePassword(RemoteServer::instance().server.password().toLatin1());
    startExpert();
    const QString run = RemoteServer::runArchive();
    Steps steps;
    steps.add([&] { return dialogReady(); },
              [&] {
                  EXPECT_EQ(dialog().windowTitle(), QStringLiteral("Open remote log files in /cust"));
                  EXPECT_EQ(dialog().GroupBox->title(), QStringLiteral("Connection ID:    "));
                  QStringList items;
                  for (int i = 0; i < dialog().CboCustomers->count(); ++i)
                      items << dialog().CboCustomers->itemText(i);
                  // The customer folders come in plain string order, not numeric order, and the
                  // first one is selected when the dialog opens.
                  EXPECT_EQ(items, QStringList({"0012", "100", "12", "99"}));
                  EXPECT_EQ(dialog().CboCustomers->currentText(), QStringLiteral("0012"));
                  EXPECT_EQ(rows(), QStringList({"old.zip 0"}));
                  EXPECT_EQ(dialog().ListView->headerItem()->text(1), QStringLiteral("Size [KB]"));
                  EXPECT_EQ(dialog().ListView->columnWidth(0), 210);
                  EXPECT_FALSE(dialog().BtnOpen->isEnabled());
                  // Changing the customer starts a new listing; the next step waits for its four
                  // rows and for the dialog to be idle.
                  dialog().CboCustomers->setEditText(QStringLiteral("12")); // as typed
              });
    steps.add([&] { return !dialog().busy() && dialog().ListView->topLevelItemCount() == 4; },
              [&] {
                  EXPECT_EQ(rows(), QStringList({"2024-05-01_10-20-30.zip 0", "ABCDEFGHIJKLMNOPQR.zip 0",
                                                 "small-1023.ZIP 0", "small-1024.zip 1"}));
                  // The click goes through the header's signal as a user click would. Sorting by
                  // size then puts the only 1 KB archive first.
                  Q_EMIT dialog().ListView->header()->sectionClicked(1); // sizes, descending after the first click
                  EXPECT_EQ(rows().first(), QStringLiteral("small-1024.zip 1"));
                  row(run)->setSelected(true);
              });
    // The Open button is awaited as the sign that the selected archive's customer message has been
    // fetched into the memo.
    steps.add([&] { return !dialog().busy() && dialog().BtnOpen->isEnabled(); },
              [&] {
                  EXPECT_EQ(dialog().Memo->toPlainText(), QStringLiteral("Pump A leaks\nsince Monday\nplease check\n"));
                  dialog().BtnOpen->click();
              });
    steps.start();
    // Blocks in the dialog's loop while the queued steps run; allDone right after shows they all
    // ran before it returned.
    form->action(Act::FileOpenRemote1)->trigger();
    EXPECT_TRUE(steps.allDone());
    EXPECT_EQ(script.messages, QStringList());
    // The recently-used entry records the customer folder and archive name.
    EXPECT_EQ(form->mruList().entries(), QStringList({QStringLiteral("Remote:cust/12/") + run}));
    waitForOpenings(); // the downloaded archive unzips in the background
    ASSERT_TRUE(form->treeModel().findTopLevel(QStringLiteral("LogFiles")));
    EXPECT_EQ(form->UnZipProgressBar->value(), 0);
    EXPECT_FALSE(form->CancelDownloadButton->isVisible());
    EXPECT_FALSE(form->remote().session().active());

    // the recently-used entry downloads the archive again
    QFile::remove(form->tempFolder() + QLatin1Char('/') + run);
    // The archive was deleted from the temp folder first, so the byte comparison below proves a
    // fresh download.
    form->opening().MRUClick(0);
    waitForOpenings();
    EXPECT_EQ(readFile(form->tempFolder() + QLatin1Char('/') + run), RemoteServer::instance().runArchiveBytes);
    EXPECT_EQ(form->mruList().entries(), QStringList({QStringLiteral("Remote:cust/12/") + run}));
    EXPECT_EQ(script.messages, QStringList());
}

TEST_F(RemoteWindow, WrongPasswordShowsTheErrorAndTheSettingsDialog)
{
    // The login fails, which leads to the connection dialog with the saved host, port and user but
    // an empty password field.
    storePassword("wrong-password");
    startExpert();
    Steps steps;
    steps.add([&] { return connection().isVisible(); },
              [&] {
                  EXPECT_EQ(connection().windowTitle(), QStringLiteral("Remote Connection"));
                  EXPECT_EQ(connection().TxtHost->text(), QStringLiteral("127.0.0.1"));
                  EXPECT_EQ(connection().TxtPort->text(), QString::number(RemoteServer::instance().server.port()));
                  EXPECT_EQ(connection().TxtUserName->text(), SshServer::user());
                  EXPECT_TRUE(connection().TxtPassword->text().isEmpty());
                  EXPECT_EQ(connection().TxtPassword->echoMode(), QLineEdit::Password);
                  connection().TxtPassword->setText(RemoteServer::instance().server.password());
                  connection().BtnOK->click();
              });
    // After the corrected login the remote dialog lists files; Cancel ends the action without a
    // download.
    steps.add([&] { return dialogReady(); }, [&] { dialog().BtnCancel->click(); });
    steps.start();
    form->action(Act::FileOpenRemote1)->trigger();
    EXPECT_TRUE(steps.allDone());
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].startsWith(QStringLiteral("Remote connection error!\n")));
    EXPECT_EQ(script.errors, script.messages); // with the error icon
    EXPECT_TRUE(connection().TxtPassword->text().isEmpty());
    // no keychain here: asked whether to keep the password for this session only
    ASSERT_EQ(script.confirmations.size(), 1);
    EXPECT_TRUE(script.confirmations[0].startsWith(QStringLiteral("No keychain answered")));
}

TEST_F(RemoteWindow, ErrorBoxesCarryTheErrorIcon)
{
    startExpert();
    WindowPorts ports(form.get()); // the real message boxes
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    // The zero-delay timer fires inside the message box's own modal loop. It reads the icon and
    // text, then accepts, and without that ports.error would not return.
    QTimer::singleShot(0, form.get(), [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            icon = box->icon();
            text = box->text();
            box->accept();
        }
    });
    ports.error(QStringLiteral("Download error!\nThe transfer was cancelled."));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(text, QStringLiteral("Download error!\nThe transfer was cancelled."));
}

// Clicking an archive fetches its customer message; a server that stops answering then
// must not hold the dialog: Esc (or Cancel) ends the read and closes it.
TEST_F(RemoteWindow, DialogStaysCancellableWhileTheMessageIsFetched)
{
    // A private server, so stopping its connections leaves the shared one untouched; the port in
    // the ini redirects the form to it.
    SshServer server;
    ASSERT_TRUE(server.start(RemoteServer::instance().tree));
    storePassword(server.password().toLatin1());
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("RSConnectionProperties/Port"), server.port());
        s.setValue(QStringLiteral("RemoteDefaults/StallSeconds"), 60); // far beyond the steps' 20 s
    }
    startExpert();
    const QString run = RemoteServer::runArchive();
    bool escPressed = false;
    QElapsedTimer sinceEsc;
    Steps steps;
    steps.add([&] { return dialogReady(); }, [&] { dialog().CboCustomers->setEditText(QStringLiteral("12")); });
    steps.add([&] { return !dialog().busy() && dialog().ListView->topLevelItemCount() == 4; },
              [&] {
                  // SIGSTOP freezes the server's connections, so the message fetch started next
                  // can never be answered.
                  server.signalConnections(SIGSTOP);
                  // Selecting from a zero-delay timer starts the fetch after this step returns. If
                  // the fetch waits in a nested loop, the next step can still run there; inside
                  // this step m_running would hold it back.
                  QTimer::singleShot(0, form.get(), [&] { row(run)->setSelected(true); }); // starts the fetch
              });
    steps.add([&] { return dialog().busy(); },
              [&] {
                  EXPECT_TRUE(dialog().isEnabled());
                  EXPECT_TRUE(dialog().BtnCancel->isEnabled());
                  EXPECT_FALSE(dialog().BtnOpen->isEnabled());
                  EXPECT_FALSE(dialog().ListView->isEnabled());
                  // the busy dialog as the user sees it, for a look by eye
                  const QString shots = QDir(binDir() + QStringLiteral("/../test-output/remote_window")).absolutePath();
                  QDir().mkpath(shots);
                  dialog().grab().save(shots + QStringLiteral("/dialog_busy.png"));
                  escPressed = true;
                  sinceEsc.start();
                  QTest::keyClick(&dialog(), Qt::Key_Escape);
              });
    steps.start();
    form->action(Act::FileOpenRemote1)->trigger();
    // The server stays stopped until here: only the cancel could end the read before the
    // 60 s stall limit.
    const qint64 afterEsc = sinceEsc.isValid() ? sinceEsc.elapsed() : -1;
    server.signalConnections(SIGCONT);
    EXPECT_TRUE(steps.allDone());
    EXPECT_TRUE(escPressed);
    EXPECT_GE(afterEsc, 0);
    EXPECT_LT(afterEsc, 30000); // ended by Esc, not by the stall limit
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_TRUE(script.messages.isEmpty()) << script.messages.join('|').toStdString();
    EXPECT_FALSE(form->remote().session().active());
    EXPECT_TRUE(form->mruList().entries().isEmpty());
}

TEST_F(RemoteWindow, DownloadKeepsTheWindowAliveRefusesASecondCommandAndCancels)
{
    // 64 MiB of one repeated byte gives a download long enough to catch it mid-transfer.
    writeFile(RemoteServer::instance().tree, QStringLiteral("cust/99/slow.zip"), QByteArray(64 * 1024 * 1024, 's'));
    QFile::setPermissions(RemoteServer::instance().tree + QStringLiteral("/cust/99/slow.zip"),
                          QFile::ReadOwner | QFile::ReadOther);
    SshServer server;
    ASSERT_TRUE(server.start(RemoteServer::instance().tree));
    storePassword(server.password().toLatin1());
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("RSConnectionProperties/Port"), server.port());
        s.setValue(QStringLiteral("RemoteDefaults/StallSeconds"), 60); // only the cancel button ends it
    }
    startExpert();
    Steps steps;
    // The step waits until the cancel button shows and the progress bar has moved, i.e. bytes are
    // already arriving.
    steps.add([&] { return form->CancelDownloadButton->isVisible() && form->UnZipProgressBar->value() > 0; },
              [&] {
                  server.signalConnections(SIGSTOP);               // the download hangs; the window does not
                  form->action(Act::FileOpenInternal1)->trigger(); // refused while the first one runs
                  EXPECT_EQ(script.messages,
                            QStringList({"A remote command is running: wait for its end or cancel the download."}));
                  EXPECT_TRUE(
                      form->StatusPanels[0]->text().startsWith(QStringLiteral("Downloading Remote:cust/99/slow.zip")));
                  EXPECT_FALSE(form->remoteWindowUi()->RemoteDialog->isVisible());
                  form->CancelDownloadButton->click();
              });
    steps.start();
    // Reopening the entry directly downloads without the dialog; the call returns only after the
    // step has cancelled the transfer.
    form->remote().ReopenRemoteEntry(QStringLiteral("Remote:cust/99/slow.zip"));
    server.signalConnections(SIGCONT);
    EXPECT_TRUE(steps.allDone());
    // Two messages: first the refusal of the second command, then the cancelled download, which
    // alone carries the error icon.
    ASSERT_EQ(script.messages.size(), 2);
    EXPECT_EQ(script.messages[1], QStringLiteral("Download error!\nThe transfer was cancelled."));
    EXPECT_EQ(script.errors, QStringList({script.messages[1]}));
    EXPECT_FALSE(QDir(form->tempFolder()).entryList(QDir::Files | QDir::Hidden).contains(QStringLiteral("slow.zip")));
    // No downloaded file and no ".rs-*" file are left in the temp folder after the cancel.
    EXPECT_TRUE(QDir(form->tempFolder()).entryList({QStringLiteral(".rs-*")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(form->CancelDownloadButton->isVisible());
    EXPECT_TRUE(form->mruList().entries().isEmpty());
    // The large file is removed from the shared server tree again.
    QFile::remove(RemoteServer::instance().tree + QStringLiteral("/cust/99/slow.zip"));
}

} // namespace
