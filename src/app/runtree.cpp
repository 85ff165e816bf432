/*
 * Keeps runs in a tree model of folder nodes, run nodes with their channel children, and numbered
 * compare groups under one "Compare" node, and ties each run to at most two graph windows through
 * the `RunWindowOps` interface. Every change to the node vectors goes through `insertChild`,
 * `sortChildren` or `deleteNode` so the Qt begin/end signals bracket it. Selection drives
 * behaviour: `Select` calls `TreeViewChange`, which opens or focuses windows, toggles channels or
 * activates compare groups, and records the node in `m_lastNode`. `MarkNodeActive` raises
 * `m_reselecting` so the `Select` it makes reuses existing windows instead of opening new ones.
 * Without window operations, run selection only lists the run.
 */
#include "runtree.h"

#include "channels.h"
#include "stringtokenizer.h"

#include <algorithm>

namespace runscope {

namespace {

// Top-level caption that `AddCompareNode` creates and looks up, and that `RemoveRunFromCompares`
// finds and removes when it is left empty.
constexpr auto kCompareFolder = "Compare";

// Sort order for sibling nodes: case-insensitive first, so "beta" still follows "Alpha".
bool textLess(const std::unique_ptr<TreeNode> &a, const std::unique_ptr<TreeNode> &b)
{
    const int ci = a->text.compare(b->text, Qt::CaseInsensitive);
    // On a case-insensitive tie the larger code point sorts first, so "abc" precedes "ABC" because
    // 'a' (0x61) > 'A' (0x41).
    return ci != 0 ? ci < 0 : a->text > b->text; // lower case first, as the platform's collation
}

} // namespace

// Position among the parent's children, found by a linear pointer scan; 0 for a parentless node,
// -1 if the parent does not list it.
int TreeNode::row() const
{
    if (!parent)
        return 0;
    const auto &siblings = parent->children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

TreeNode *TreeNode::nextSibling() const
{
    if (!parent)
        return nullptr;
    // Row plus one; past the last child there is no sibling.
    const int r = row() + 1;
    return r < static_cast<int>(parent->children.size()) ? parent->children[static_cast<std::size_t>(r)].get() : nullptr;
}

RunTree::RunTree(const StartupModes &modes, const ColorProfile &profile, QObject *parent)
    : QAbstractItemModel(parent), m_modes(modes), m_profile(profile), m_root(std::make_unique<TreeNode>())
{
}

RunTree::~RunTree() = default;

TreeNode *RunTree::findTopLevel(const QString &text) const
{
    // Exact, case-sensitive caption match; the first match wins.
    for (const auto &n : m_root->children)
        if (n->text == text)
            return n.get();
    return nullptr;
}

// ---------------------------------------------------------------- shape

void RunTree::insertChild(TreeNode *parent, std::unique_ptr<TreeNode> child)
{
    // Appends at the end, so the new row equals the current child count, e.g. 3 existing children
    // give row 3.
    const int row = static_cast<int>(parent->children.size());
    beginInsertRows(indexOf(parent), row, row);
    // The parent link is set before the push so that `row()` and `indexOf` work as soon as the
    // views react to `endInsertRows`.
    child->parent = parent;
    parent->children.push_back(std::move(child));
    endInsertRows();
}

TreeNode *RunTree::AddRunNode(const QString &path)
{
    // For "C:/data/site/run7/log.txt" the file name is "log.txt" and the folder becomes
    // "C:/data/site/run7"; a path with no '/' yields an empty folder.
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype at = path.indexOf(QLatin1Char('/') + fileName);
    const QString folder = at < 0 ? QString() : path.left(at);

    TStringTokenizer tokens(folder, QStringLiteral("/"));
    QString runName, parentName, grandName;
    // Keeps the last three folder components: here runName "run7", parentName "site", grandName
    // "data".
    while (tokens.HasMoreTokens()) {
        grandName = parentName;
        parentName = runName;
        runName = tokens.NextToken();
    }
    // A "maintenanceLog" parent is qualified by its own parent, giving "data/maintenanceLog", so
    // such folders from different places do not merge.
    if (parentName.compare(QLatin1String("maintenanceLog"), Qt::CaseInsensitive) == 0)
        parentName = grandName + QLatin1Char('/') + parentName;
    // A folder with fewer than two components (e.g. "run7" alone) files the run under "LogFiles".
    if (parentName.isEmpty())
        parentName = QStringLiteral("LogFiles");

    TreeNode *folderNode = findTopLevel(parentName);
    if (!folderNode) {
        auto n = std::make_unique<TreeNode>();
        n->text = parentName;
        folderNode = n.get();
        insertChild(m_root.get(), std::move(n));
    } else {
        // A run is identified only by its last folder component within the folder node; a repeat
        // returns the existing node without adding channels.
        for (const auto &child : folderNode->children)
            if (child->text == runName)
                return child.get();
    }

    auto record = std::make_unique<TViewNodeData>();
    record->kind = nkRun;
    record->state = imgChannelHidden;
    // The record name is "folderNode/run", e.g. "site/run7"; window captions are built from it.
    record->name = parentName + QLatin1Char('/') + runName;
    record->folder = folder;
    auto runNode = std::make_unique<TreeNode>();
    runNode->text = runName;
    record->node = runNode.get();
    runNode->data = std::move(record);
    TreeNode *run = runNode.get();
    insertChild(folderNode, std::move(runNode));

    folderNode->image = folderNode->selectedImage = imgFolder;
    imagesChanged(folderNode);
    run->image = imgRunNoWindow;
    run->selectedImage = imgRunActive;

    // Adds one channel child per catalogue entry that the current startup modes allow, taking
    // colour and visibility from the profile indexed by the channel number.
    for (const ChannelInfo &info : kChannelCatalogue) {
        const bool wanted = info.shownIn == ChannelShownIn::Always
                            || (info.shownIn == ChannelShownIn::ExpertMode && m_modes.expertMode)
                            || (info.shownIn == ChannelShownIn::DtfMode && m_modes.dtfMode);
        if (wanted) {
            const auto c = static_cast<std::size_t>(info.channel);
            AddChannelNode(run, QLatin1String(info.caption), m_profile.color[c], m_profile.shown[c], info.channel);
        }
    }
    // Only the folder's children are re-sorted here; the top-level order changes only through
    // `SortTopLevel`.
    sortChildren(folderNode);
    Q_EMIT runNodeAdded(run);
    return run;
}

TreeNode *RunTree::AddChannelNode(TreeNode *runNode, const QString &caption, std::uint32_t color, bool shown, int channel)
{
    auto record = std::make_unique<TChildNodeData>();
    record->kind = nkChannel;
    record->state = shown ? imgChannelShown : imgChannelHidden;
    record->name = caption;
    record->channel = channel;
    record->color = color;
    auto node = std::make_unique<TreeNode>();
    node->text = caption;
    node->image = node->selectedImage = record->state;
    node->data = std::move(record);
    TreeNode *result = node.get();
    insertChild(runNode, std::move(node));
    return result;
}

// Each run in `runs` gets a child whose `runIndex` is its position in that vector; `NodeTextColor`
// uses that index to colour the child.
TreeNode *RunTree::AddCompareNode(int number, const std::vector<TViewNodeData *> &runs)
{
    TreeNode *folder = findTopLevel(QLatin1String(kCompareFolder));
    if (!folder) {
        auto n = std::make_unique<TreeNode>();
        n->text = QLatin1String(kCompareFolder);
        n->image = n->selectedImage = imgCompareFolderActive;
        folder = n.get();
        insertChild(m_root.get(), std::move(n));
    }
    auto record = std::make_unique<TCompareNodeData>();
    record->kind = nkCompare;
    record->state = imgChannelHidden;
    record->name = QStringLiteral("Compare %1").arg(number);
    record->number = number;
    record->runs = runs;
    auto node = std::make_unique<TreeNode>();
    node->text = record->name;
    node->image = node->selectedImage = imgCompareActive;
    record->node = node.get();
    node->data = std::move(record);
    TreeNode *compare = node.get();
    insertChild(folder, std::move(node));
    // Children start shown and active, so a new group displays all its runs.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        auto childRecord = std::make_unique<TCompareChildNodeData>();
        childRecord->kind = nkCompareRun;
        childRecord->state = imgChannelShown;
        childRecord->name = QStringLiteral("child");
        childRecord->runIndex = static_cast<int>(i);
        childRecord->active = true;
        auto child = std::make_unique<TreeNode>();
        child->text = runs[i]->name;
        child->image = child->selectedImage = imgRunActive;
        child->data = std::move(childRecord);
        insertChild(compare, std::move(child));
    }
    return compare;
}

void RunTree::sortChildren(TreeNode *parent)
{
    // An already sorted list skips the layout signals entirely.
    if (std::is_sorted(parent->children.begin(), parent->children.end(), textLess))
        return;
    Q_EMIT layoutAboutToBeChanged({indexOf(parent)}, QAbstractItemModel::VerticalSortHint);
    // Stable sort keeps nodes that compare equal in their insertion order.
    std::stable_sort(parent->children.begin(), parent->children.end(), textLess);
    // Persistent indexes still point at the same nodes, since the internal pointer is the node;
    // only their rows are recomputed from the new order.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before) {
        TreeNode *n = nodeOf(i);
        after.append(n ? createIndex(n->row(), i.column(), n) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({indexOf(parent)}, QAbstractItemModel::VerticalSortHint);
}

void RunTree::SortTopLevel() { sortChildren(m_root.get()); }

void RunTree::SetImages(TreeNode *node, int image)
{
    node->image = node->selectedImage = image;
    imagesChanged(node);
}

void RunTree::imagesChanged(TreeNode *node)
{
    const QModelIndex i = indexOf(node);
    if (i.isValid())
        Q_EMIT dataChanged(i, i);
}

void RunTree::SetExpanded(TreeNode *node, bool expanded)
{
    node->expanded = expanded;
    Q_EMIT expandedChanged(node, expanded);
}

void RunTree::Repaint() { Q_EMIT repaintRequested(); }

void RunTree::setReadOnly(bool readOnly)
{
    if (m_readOnly != readOnly) {
        m_readOnly = readOnly;
        Q_EMIT readOnlyChanged(readOnly);
    }
}

// ---------------------------------------------------------------- windows

int RunTree::CountRunWindows(const TViewNodeData &run)
{
    // A run has exactly two window slots; this counts the filled ones, 0 to 2.
    return (run.windows[0] ? 1 : 0) + (run.windows[1] ? 1 : 0);
}

// Chooses the window for a selected run. Example: one window in slot 0 and Ctrl held opens a
// second in slot 1; with no Ctrl it returns the slot 0 window. While `m_reselecting` is set
// (selection from `MarkNodeActive`) an existing window is returned rather than a new one created.
TMDIChild *RunTree::GetRunWindow(TreeNode *runNode)
{
    auto *run = runNode->record<TViewNodeData>();
    const int n = CountRunWindows(*run);
    TMDIChild *w0 = run->windows[0];
    TMDIChild *w1 = run->windows[1];
    if (n == 1 && ctrlHeld) {
        if (m_reselecting)
            return w0 ? w0 : w1;
        return createWindowInSlot(runNode, w0 ? 1 : 0);
    }
    if (n == 2 || m_reselecting) {
        if (w0 && !ctrlHeld)
            return w0;
        if (w1)
            return w1;
        return createWindowInSlot(runNode, 0);
    }
    // Reached with one window only in slot 1 and neither Ctrl nor reselection: slot 0 is filled
    // with a new window.
    if (n == 1 && w0)
        return w0;
    return createWindowInSlot(runNode, 0);
}

// Caller must have window operations set. The caption adds the slot number plus one, e.g.
// "site/run7  (2)" for slot 1.
TMDIChild *RunTree::createWindowInSlot(TreeNode *runNode, int slot)
{
    auto *run = runNode->record<TViewNodeData>();
    const QString caption = run->name + QStringLiteral("  (%1)").arg(slot + 1);
    TMDIChild *w = m_ops->CreateRunWindow(*run, slot, caption);
    run->windows[static_cast<std::size_t>(slot)] = w;
    // Each child is read as a channel record; the window receives every channel's visibility and
    // colour before `LoadRun`.
    for (const auto &child : runNode->children) {
        auto *ch = child->record<TChildNodeData>();
        m_ops->ShowChannel(w, ch->channel, ch->state == imgChannelShown);
        m_ops->SetChannelColor(w, ch->channel, ch->color);
    }
    m_ops->LoadRun(w, run->folder);
    // Marks the run active and selects it; `m_reselecting` makes the resulting `GetRunWindow`
    // return this window instead of opening another.
    MarkNodeActive(runNode);
    return w;
}

void RunTree::ApplyChannelState(TViewNodeData &run, TChildNodeData &channel)
{
    if (!m_ops)
        return;
    // Pushes the record's current state to both filled slots; nothing happens without window
    // operations.
    for (TMDIChild *w : run.windows)
        if (w)
            m_ops->ShowChannel(w, channel.channel, channel.state == imgChannelShown);
}

// Hides every other shown channel of the run and updates its windows; the clicked channel is left
// to the caller.
void RunTree::SoloChannel(TreeNode *channelNode)
{
    TreeNode *runNode = channelNode->parent;
    auto *run = runNode->record<TViewNodeData>();
    for (const auto &child : runNode->children) {
        if (child.get() == channelNode)
            continue;
        auto *ch = child->record<TChildNodeData>();
        if (ch->state == imgChannelShown) {
            ch->state = imgChannelHidden;
            SetImages(child.get(), imgChannelHidden);
            ApplyChannelState(*run, *ch);
        }
    }
}

void RunTree::CloseRunWindows(TViewNodeData &run)
{
    // The slot is cleared even without window operations, so the record never keeps a window
    // pointer after this call.
    for (TMDIChild *&w : run.windows) {
        if (w) {
            TMDIChild *closing = w;
            if (m_ops)
                m_ops->CloseWindow(closing);
            w = nullptr;
        }
    }
}

void RunTree::CloseAllTreeWindows()
{
    // Builds a top-to-bottom list of all nodes before closing anything; children are pushed in
    // reverse so the first child is popped first.
    std::vector<TreeNode *> order;
    std::vector<TreeNode *> stack{m_root.get()};
    while (!stack.empty()) {
        TreeNode *n = stack.back();
        stack.pop_back();
        if (n != m_root.get())
            order.push_back(n);
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(it->get());
    }
    for (TreeNode *n : order) {
        if (n->kind() == nkCompare) {
            auto *c = n->record<TCompareNodeData>();
            // The record is cleared and marked hidden before the window is closed and events run,
            // so it no longer refers to that window while they are handled.
            if (c->state == imgChannelShown && c->window) {
                TCompareForm *w = c->window;
                c->window = nullptr;
                c->state = imgChannelHidden;
                if (m_ops) {
                    m_ops->CloseCompareWindow(w);
                    m_ops->ProcessEvents();
                }
            }
        } else if (n->kind() == nkRun) {
            CloseRunWindows(*n->record<TViewNodeData>());
        }
    }
}

// Scans only run nodes directly under top-level nodes; a null window matches nothing.
TViewNodeData *RunTree::RunOfWindow(const TMDIChild *window) const
{
    if (!window)
        return nullptr;
    for (const auto &folder : m_root->children)
        for (const auto &run : folder->children)
            if (run->kind() == nkRun) {
                auto *r = run->record<TViewNodeData>();
                if (r->windows[0] == window || r->windows[1] == window)
                    return r;
            }
    return nullptr;
}

// ---------------------------------------------------------------- removal

bool RunTree::isWithin(const TreeNode *node, const TreeNode *ancestor)
{
    // A node counts as within itself, so deleting the selected node clears the selection.
    for (const TreeNode *n = node; n; n = n->parent)
        if (n == ancestor)
            return true;
    return false;
}

void RunTree::deleteNode(TreeNode *node)
{
    TreeNode *parent = node->parent;
    const int row = node->row();
    // Both remembered pointers are cleared before the erase, since erasing the owning pointer
    // destroys the whole subtree.
    const bool selectionGoes = m_selected && isWithin(m_selected, node);
    if (m_lastNode && isWithin(m_lastNode, node))
        m_lastNode = nullptr;
    if (selectionGoes)
        m_selected = nullptr;
    beginRemoveRows(indexOf(parent), row, row);
    parent->children.erase(parent->children.begin() + row);
    endRemoveRows();
    // Emitted after the rows are gone, so listeners see the model without the node.
    if (selectionGoes)
        Q_EMIT selectionMoved(nullptr);
}

// Removes the node and its subtree; with `withSiblings` also every later sibling, one recursion
// per sibling. Runs first leave every compare group that uses them and close their windows;
// compare groups close their window.
void RunTree::RemoveNode(TreeNode *node, bool withSiblings)
{
    if (node->data) {
        if (node->kind() == nkRun) {
            auto *run = node->record<TViewNodeData>();
            RemoveRunFromCompares(*run);
            CloseRunWindows(*run);
            if (m_ops)
                m_ops->ProcessEvents();
        } else if (node->kind() == nkCompare) {
            auto *c = node->record<TCompareNodeData>();
            if (c->state == imgChannelShown && c->window) {
                TCompareForm *w = c->window;
                c->window = nullptr;
                if (m_ops) {
                    m_ops->CloseCompareWindow(w);
                    m_ops->ProcessEvents();
                }
            }
        }
    }
    // The next sibling is taken before the node is deleted, since afterwards neither the node nor
    // its row exists.
    TreeNode *next = withSiblings ? node->nextSibling() : nullptr;
    // Children go front first and depth first, so each child's own windows and compare groups are
    // handled before it is erased.
    while (!node->children.empty())
        RemoveNode(node->children.front().get(), false);
    deleteNode(node);
    if (next)
        RemoveNode(next, true);
}

void RunTree::RemoveAllNodes()
{
    while (!m_root->children.empty())
        RemoveNode(m_root->children.front().get(), false);
}

void RunTree::RemoveRunFromCompares(TViewNodeData &run)
{
    TreeNode *folder = findTopLevel(QLatin1String(kCompareFolder));
    if (!folder)
        return;
    // Candidates are collected first because `RemoveNode` erases from the folder's children while
    // the loop would still walk them.
    std::vector<TreeNode *> doomed;
    for (const auto &c : folder->children)
        if (c->kind() == nkCompare) {
            const auto &runs = c->record<TCompareNodeData>()->runs;
            if (std::find(runs.begin(), runs.end(), &run) != runs.end())
                doomed.push_back(c.get());
        }
    for (TreeNode *c : doomed)
        RemoveNode(c, false);
    if (doomed.empty())
        return;
    // The "Compare" folder goes only when this call emptied it; an already empty folder is left.
    if (folder->children.empty())
        RemoveNode(folder, false);
}

// Drops the records of every node below the top level while keeping the nodes; afterwards their
// `kind()` is -1 and `record` gives null.
void RunTree::ReleaseRecords()
{
    std::vector<TreeNode *> stack{m_root.get()};
    while (!stack.empty()) {
        TreeNode *n = stack.back();
        stack.pop_back();
        if (n->parent && n->parent != m_root.get())
            n->data.reset();
        for (const auto &c : n->children)
            stack.push_back(c.get());
    }
}

// Deletes what the selection stands for: a channel or compare child deletes its run or compare
// group, and a run or group that is the only child of its folder takes the folder with it. A
// selected top-level node is removed directly.
void RunTree::EditDelete1Execute()
{
    TreeNode *n = m_selected;
    if (!n)
        return;
    if (n->parent != m_root.get()) {
        if (n->kind() == nkChannel || n->kind() == nkCompareRun)
            n = n->parent;
        if (n->parent != m_root.get() && n->parent->children.size() == 1)
            n = n->parent;
    }
    RemoveNode(n, false);
}

// ---------------------------------------------------------------- activation

void RunTree::MarkNodeActive(TreeNode *node)
{
    // Set for the whole call so that `Select`, through `TreeViewChange`, reuses the run's existing
    // window.
    m_reselecting = true;
    // Top-level nodes and nodes without a record are ignored; compare children only change their
    // image and are not selected.
    if (node && node->parent && node->data) {
        switch (node->kind()) {
        case nkRun:
            SetImages(node, imgRunActive);
            Select(node);
            SetImages(node->parent, imgFolderActive);
            break;
        case nkCompare:
            SetImages(node, imgCompareActive);
            Select(node);
            SetImages(node->parent, imgCompareFolderActive);
            break;
        case nkCompareRun:
            SetImages(node, imgRunActive);
            break;
        default:
            break;
        }
    }
    m_reselecting = false;
}

void RunTree::MarkNodeInactive(TreeNode *node, bool closing)
{
    // During shutdown the tree is left as it is.
    if (shuttingDown || !node || !node->data)
        return;
    if (closing)
        SetExpanded(node, false);
    if (node->kind() == nkRun) {
        auto *run = node->record<TViewNodeData>();
        const int n = CountRunWindows(*run);
        // With one window and `closing`, the window being closed still counts, so the run shows as
        // windowless and the selection moves to its folder.
        if (n == 0 || (n == 1 && closing)) {
            SetImages(node, imgRunNoWindow);
            Select(node->parent);
        } else {
            SetImages(node, imgRunInactive);
        }
        SetImages(node->parent, imgFolder);
    } else if (node->kind() == nkCompare) {
        SetImages(node, closing ? imgCompareClosed : imgCompareInactive);
        SetImages(node->parent, imgCompareFolderInactive);
    }
}

// ---------------------------------------------------------------- channel records

TreeNode *RunTree::FindChannelNode(const TViewNodeData &run, int channel)
{
    // Returns the first channel child carrying that channel number, or null when the run has no
    // node.
    if (!run.node)
        return nullptr;
    for (const auto &child : run.node->children)
        if (child->kind() == nkChannel && child->record<TChildNodeData>()->channel == channel)
            return child.get();
    return nullptr;
}

void RunTree::SetChannelCaption(TViewNodeData &run, int channel, const QString &text)
{
    if (!run.node)
        return;
    // Every matching channel child is renamed, and the view is told through `dataChanged`.
    for (const auto &child : run.node->children)
        if (child->kind() == nkChannel && child->record<TChildNodeData>()->channel == channel) {
            child->text = text;
            imagesChanged(child.get());
        }
}

void RunTree::SetChannelSource(TViewNodeData &run, int channel, const QString &path)
{
    if (TreeNode *n = FindChannelNode(run, channel))
        n->record<TChildNodeData>()->sourceFile = path;
}

// Returns 0 for an index outside `runs`, a run without a node, or no shown channel.
std::uint32_t RunTree::FirstShownChannelColor(const std::vector<TViewNodeData *> &runs, int index)
{
    if (index < 0 || index >= static_cast<int>(runs.size()) || !runs[static_cast<std::size_t>(index)]->node)
        return 0;
    const auto &channels = runs[static_cast<std::size_t>(index)]->node->children;
    // Starts at the second child, so the run's first child is never used; null records (after
    // `ReleaseRecords`) are skipped.
    for (std::size_t i = 1; i < channels.size(); ++i) {
        auto *ch = channels[i]->record<TChildNodeData>();
        if (ch && ch->state == imgChannelShown)
            return ch->color;
    }
    return 0;
}

// ---------------------------------------------------------------- handlers

void RunTree::Select(TreeNode *node)
{
    // Selecting the current node again does nothing, which stops `TreeViewChange` from re-entering
    // through its own `Select` calls.
    if (node == m_selected)
        return;
    m_selected = node;
    Q_EMIT selectionMoved(node);
    // Moving to nothing emits the signal but runs no handler.
    if (node)
        TreeViewChange(node);
}

void RunTree::TreeViewChange(TreeNode *node)
{
    if (shuttingDown)
        return;
    // Every change locks renaming; only a compare group unlocks it below.
    setReadOnly(true);
    // Top-level nodes and nodes without a record only become `m_lastNode`.
    if (node->parent && node->parent != m_root.get() && node->data) {
        switch (node->kind()) {
        case nkRun: {
            if (!m_ops)
                break; // listed only: no windows here
            TMDIChild *w = GetRunWindow(node);
            // A window whose data did not load deletes the still-selected item and returns without
            // recording it, since the node may be gone.
            if (!m_ops->DataLoaded(w)) {
                if (m_selected == node) {
                    EditDelete1Execute();
                    return;
                }
            } else {
                m_ops->FocusWindow(w);
            }
            break;
        }
        case nkChannel: {
            TreeNode *p = node->parent;
            auto *r = p->record<TViewNodeData>();
            auto *ch = node->record<TChildNodeData>();
            // A right click first hides all other channels; then a hidden clicked channel is shown
            // and a shown one stays shown. A left click simply toggles.
            if (m_soloClick)
                SoloChannel(node);
            if (ch->state == imgChannelHidden || !m_soloClick) {
                ch->state = ch->state == imgChannelShown ? imgChannelHidden : imgChannelShown;
                SetImages(node, ch->state);
                ApplyChannelState(*r, *ch);
            }
            // With a second window open, focus moves there before repainting.
            if (r->windows[1] && m_ops)
                m_ops->FocusWindow(r->windows[1]);
            Repaint();
            // With a first window the selection moves to the run; otherwise it returns to the
            // previously handled node and returns early so the channel does not become
            // `m_lastNode`.
            if (r->windows[0]) {
                Select(p);
            } else if (m_lastNode) {
                Select(m_lastNode);
                return;
            }
            break;
        }
        case nkCompare: {
            setReadOnly(false);
            auto *c = node->record<TCompareNodeData>();
            if (m_ops) {
                // A hidden group has no window yet and gets one; otherwise its open window is
                // brought forward.
                if (c->state == imgChannelHidden)
                    m_ops->OpenCompareWindow(*c);
                else if (c->window)
                    m_ops->FocusCompareWindow(c->window);
            }
            for (const auto &child : node->children) {
                SetImages(child.get(), imgRunActive);
                child->record<TCompareChildNodeData>()->active = true;
            }
            MarkNodeActive(node);
            break;
        }
        // Activates just this run of the group, marks the siblings inactive, then moves the
        // selection to the top-level "Compare" node.
        case nkCompareRun: {
            for (const auto &sibling : node->parent->children) {
                if (sibling.get() == node)
                    continue;
                SetImages(sibling.get(), imgRunInactive);
                sibling->record<TCompareChildNodeData>()->active = false;
            }
            MarkNodeActive(node);
            node->record<TCompareChildNodeData>()->active = true;
            Select(node->parent->parent);
            break;
        }
        default:
            break;
        }
    }
    // Remembered so that a channel click on a run without windows can return the selection here.
    m_lastNode = node;
}

void RunTree::TreeViewRightClick(TreeNode *node)
{
    if (!node || node->kind() != nkChannel)
        return;
    // The flag lasts only for this call so that `TreeViewChange` solos the channel.
    m_soloClick = true;
    TreeViewChange(node);
    m_soloClick = false;
}

void RunTree::TreeViewEdited(TreeNode *node, const QString &text)
{
    // Only compare groups can be renamed; the node text changes, not the record's `name`.
    if (!node || node->kind() != nkCompare)
        return;
    node->text = text;
    auto *c = node->record<TCompareNodeData>();
    if (c->window && m_ops)
        m_ops->SetCompareCaption(c->window, text);
    imagesChanged(node);
}

std::optional<std::uint32_t> RunTree::NodeTextColor(const TreeNode *node, bool isSelected) const
{
    switch (node->kind()) {
    case nkChannel:
        return node->record<TChildNodeData>()->color;
    case nkCompareRun: {
        const TreeNode *compare = node->parent;
        // A compare child takes the colour of the first shown channel of the run at its
        // `runIndex`.
        return FirstShownChannelColor(compare->record<TCompareNodeData>()->runs,
                                      node->record<TCompareChildNodeData>()->runIndex);
    }
    case nkRun: {
        const std::uint32_t c = node->record<TViewNodeData>()->textColor;
        // A selected run reports no colour unless its stored colour is 255; an unselected run
        // always reports its stored colour.
        if (!isSelected || c == 255)
            return c;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- item model

QModelIndex RunTree::indexOf(const TreeNode *node) const
{
    // The root and detached nodes map to the invalid index; top-level nodes get a valid index
    // under it.
    if (!node || node == m_root.get() || !node->parent)
        return {};
    return createIndex(node->row(), 0, const_cast<TreeNode *>(node));
}

TreeNode *RunTree::nodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<TreeNode *>(index.internalPointer()) : nullptr;
}

QModelIndex RunTree::index(int row, int column, const QModelIndex &parent) const
{
    // An invalid parent stands for the root; only column 0 exists.
    const TreeNode *p = parent.isValid() ? nodeOf(parent) : m_root.get();
    if (column != 0 || row < 0 || row >= static_cast<int>(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[static_cast<std::size_t>(row)].get());
}

QModelIndex RunTree::parent(const QModelIndex &child) const
{
    const TreeNode *n = nodeOf(child);
    // Top-level nodes report the invalid index as their parent, as the item model requires.
    if (!n || !n->parent || n->parent == m_root.get())
        return {};
    return indexOf(n->parent);
}

int RunTree::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, by the item-model convention.
    if (parent.column() > 0)
        return 0;
    const TreeNode *p = parent.isValid() ? nodeOf(parent) : m_root.get();
    return static_cast<int>(p->children.size());
}

int RunTree::columnCount(const QModelIndex &) const { return 1; }

QVariant RunTree::data(const QModelIndex &index, int role) const
{
    const TreeNode *n = nodeOf(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->text;
    case Qt::ToolTipRole:
        if (n->kind() == nkRun && !n->record<TViewNodeData>()->hint.isEmpty())
            return n->record<TViewNodeData>()->hint;
        return {};
    case ImageIndexRole:
        // The selected node shows its selected image, every other node its normal one.
        return n == m_selected ? n->selectedImage : n->image;
    case TextColorRole: {
        const auto c = NodeTextColor(n, n == m_selected);
        // A missing colour becomes an invalid variant so the view keeps its default text colour.
        return c ? QVariant(static_cast<qulonglong>(*c)) : QVariant();
    }
    case NodeRole:
        // Exposes the node pointer so the view can map items back without an index lookup.
        return QVariant::fromValue(static_cast<void *>(const_cast<TreeNode *>(n)));
    default:
        return {};
    }
}

bool RunTree::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TreeNode *n = nodeOf(index);
    // Only edits of compare groups are accepted; they go through the same path as an in-place
    // rename.
    if (!n || role != Qt::EditRole || n->kind() != nkCompare)
        return false;
    TreeViewEdited(n, value.toString());
    return true;
}

Qt::ItemFlags RunTree::flags(const QModelIndex &index) const
{
    const TreeNode *n = nodeOf(index);
    if (!n)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Compare groups become editable only after their own selection has cleared `m_readOnly`.
    if (!m_readOnly && n->kind() == nkCompare)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace runscope
