/*
 * Builds the remote-log dialog with fixed pixel geometry and mirrors a RemoteBrowse state into it.
 * showFor binds the state, refresh copies its customers, items, selection, memo and Open flag into
 * the widgets, and exec runs the modal loop. User actions reach the state's handlers through
 * handle, which blocks input while a handler runs, keeps any exception and refreshes the widgets
 * afterwards. An error kept during exec is rethrown by showFor once the dialog has closed.
 */
#include "remotedialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace runscope {

namespace {

// The trailing spaces are part of the measured caption width, so the combo box placed after the
// caption keeps a gap from the text.
const QString kGroupCaption = QStringLiteral("Connection ID:    ");

} // namespace

TRemoteDialog::TRemoteDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RemoteDialog"));
    setWindowTitle(QStringLiteral("Open remote log files"));
    setModal(true);
    setFixedSize(340, 452);

    GroupBox = new QGroupBox(kGroupCaption, this);
    GroupBox->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox->setGeometry(8, 8, 324, 396);
    // The combo box sits on the group box's caption line, right after the caption.
    CboCustomers = new QComboBox(this);
    CboCustomers->setObjectName(QStringLiteral("CboCustomers"));
    // Editable so an ID can be typed; NoInsert keeps typed text out of the list, whose items come
    // only from the browse state in refresh.
    CboCustomers->setEditable(true);
    CboCustomers->setInsertPolicy(QComboBox::NoInsert);
    // Example: a caption 100 pixels wide puts the combo box at x = 8 + 114 = 122 on the dialog,
    // overlaying the group box's caption line.
    const int captionWidth = QFontMetrics(GroupBox->font()).horizontalAdvance(kGroupCaption) + 14;
    CboCustomers->setGeometry(8 + captionWidth, 2, 150, 24);

    LogFilesLabel = new QLabel(QStringLiteral("Log files:"), GroupBox);
    LogFilesLabel->setGeometry(8, 26, 300, 16);
    ListView = new QTreeWidget(GroupBox);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setGeometry(8, 44, 308, 190);
    ListView->setColumnCount(2);
    ListView->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size [KB]")});
    ListView->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    ListView->setColumnWidth(0, 210);
    ListView->setColumnWidth(1, 70);
    ListView->setRootIsDecorated(false);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view never sorts itself; header clicks still arrive, and the browse state sorts by the
    // clicked column's caption.
    ListView->setSortingEnabled(false);
    ListView->header()->setSectionsClickable(true);
    ListView->header()->setStretchLastSection(false);
    MessageLabel = new QLabel(QStringLiteral("Customer message for log file:"), GroupBox);
    MessageLabel->setGeometry(8, 242, 300, 16);
    Memo = new QPlainTextEdit(GroupBox);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setGeometry(8, 260, 308, 126);

    BtnOpen = new QPushButton(QStringLiteral("Open"), this);
    BtnOpen->setObjectName(QStringLiteral("BtnOpen"));
    BtnOpen->setGeometry(8, 414, 100, 28);
    BtnOpen->setDefault(true);
    // Starts disabled; refresh sets it from openEnabled.
    BtnOpen->setEnabled(false);
    BtnReconnect = new QPushButton(QStringLiteral("Reconnect..."), this);
    BtnReconnect->setObjectName(QStringLiteral("BtnReconnect"));
    BtnReconnect->setGeometry(120, 414, 100, 28);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(232, 414, 100, 28);

    connect(BtnOpen, &QPushButton::clicked, this, [this] { done(Open); });
    connect(BtnReconnect, &QPushButton::clicked, this, [this] { done(Retry); });
    // Connected through the virtual reject, so Cancel while busy ends the read instead of closing.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CboCustomers, &QComboBox::editTextChanged, this, [this](const QString &text) {
        // refresh's own combo changes would otherwise call the handler again from inside refresh.
        if (!m_refreshing)
            CboCustomersChange(text);
    });
    connect(ListView->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListViewColumnClick(column); });
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Guards against the selection changes caused by refresh clearing and refilling the list.
        if (!m_refreshing)
            ListViewSelectionChanged();
    });
    // Goes through BtnOpen so a double click opens only when Open is enabled.
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { ListViewDblClick(); });
}

RemoteDialogResult TRemoteDialog::showFor(RemoteBrowse &browse)
{
    m_browse = &browse;
    m_error = nullptr;
    setWindowTitle(browse.caption());
    // Filled before exec so the widgets show the state when the dialog appears.
    refresh();
    QTimer::singleShot(0, this, [this] { FormShow(); }); // lists once the dialog is on the screen
    const int result = exec();
    // With no state bound, later signals reach handle and refresh, which then return at once.
    m_browse = nullptr;
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    // Any other exec code, including the plain rejection 0, maps to Cancel.
    return result == Open    ? RemoteDialogResult::Open
           : result == Retry ? RemoteDialogResult::Retry
                             : RemoteDialogResult::Cancel;
}

// Runs a handler of the browse state with the dialog closed to input; a handler that
// "pressed Cancel" closes it, an error closes it and is handed to the caller.
template <typename F> void TRemoteDialog::handle(F &&handler)
{
    // An action arriving while a handler still runs is dropped rather than nested.
    if (!m_browse || m_busy)
        return;
    m_busy = true;
    // BtnCancel stays enabled so the read can be ended; ListView and Memo are children of GroupBox
    // and are disabled with it.
    for (QWidget *w : {static_cast<QWidget *>(GroupBox), static_cast<QWidget *>(CboCustomers),
                       static_cast<QWidget *>(BtnOpen), static_cast<QWidget *>(BtnReconnect)})
        w->setEnabled(false);
    try {
        handler(*m_browse);
    } catch (...) {
        m_error = std::current_exception();
    }
    // BtnOpen is left to refresh, which enables it only when openEnabled holds.
    GroupBox->setEnabled(true);
    CboCustomers->setEnabled(true);
    BtnReconnect->setEnabled(true);
    m_busy = false;
    refresh();
    // m_busy is already false here, so reject closes the dialog; exec returns and showFor rethrows
    // any error.
    if (m_error || m_browse->cancelPressed)
        reject();
}

void TRemoteDialog::reject()
{
    // The dialog stays open; handle sees cancelPressed afterwards and closes it.
    if (m_busy && m_browse) {
        // The handler's read ends with an error; the dialog closes when the handler returns.
        m_browse->cancelPressed = true;
        if (m_browse->mainWindow)
            m_browse->mainWindow->CancelDownload();
        return;
    }
    QDialog::reject();
}

void TRemoteDialog::FormShow()
{
    handle([](RemoteBrowse &b) { b.FormShow(); });
    // Read again because the handler may have changed the caption.
    if (m_browse)
        setWindowTitle(m_browse->caption());
    CboCustomers->setFocus();
}

void TRemoteDialog::CboCustomersChange(const QString &text)
{
    handle([&](RemoteBrowse &b) { b.CboCustomersChange(text); });
    CboCustomers->setFocus();
}

void TRemoteDialog::ListViewColumnClick(int column)
{
    const QString caption = ListView->headerItem()->text(column);
    handle([&](RemoteBrowse &b) { b.ListViewColumnClick(caption); });
}

void TRemoteDialog::ListViewSelectionChanged()
{
    const QList<QTreeWidgetItem *> chosen = ListView->selectedItems();
    // With nothing selected the index is -1 and the state's previous row is deselected: row 3
    // cleared gives ListViewSelectItem(3, false).
    const int index = chosen.isEmpty() ? -1 : ListView->indexOfTopLevelItem(chosen.first());
    handle([&](RemoteBrowse &b) {
        if (index >= 0)
            b.ListViewSelectItem(index, true);
        else
            b.ListViewSelectItem(b.selected, false);
    });
    ListView->setFocus();
}

void TRemoteDialog::ListViewDblClick()
{
    if (BtnOpen->isEnabled())
        BtnOpen->click();
}

void TRemoteDialog::refresh()
{
    if (!m_browse)
        return;
    const RemoteBrowse &b = *m_browse;
    m_refreshing = true;
    // Rebuilds the list only when the count or any item text differs, so an unchanged list is not
    // cleared.
    if (CboCustomers->count() != b.customers.size() || [&] {
            for (int i = 0; i < CboCustomers->count(); ++i)
                if (CboCustomers->itemText(i) != b.customers.at(i))
                    return true;
            return false;
        }()) {
        CboCustomers->clear();
        CboCustomers->addItems(b.customers);
    }
    if (CboCustomers->currentText() != b.customerText)
        CboCustomers->setEditText(b.customerText);
    // The rows are rebuilt on each refresh; the state's selection is restored only when it indexes
    // an existing row.
    ListView->clear();
    for (const SftpEntry &e : b.items) {
        auto *item = new QTreeWidgetItem(ListView, {e.name, SizeInKb(e.size)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (b.selected >= 0 && b.selected < ListView->topLevelItemCount())
        ListView->topLevelItem(b.selected)->setSelected(true);
    QString shown = b.memo;
    // toPlainText uses plain newlines; without this a CRLF memo would never compare equal and
    // would be reset on every refresh.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (Memo->toPlainText() != shown)
        Memo->setPlainText(shown);
    BtnOpen->setEnabled(b.openEnabled);
    m_refreshing = false;
}

} // namespace runscope
