/*
 * Holds the run tree: an invisible root, top-level group folders and a Compare folder, run nodes
 * under the folders, channel nodes under the runs, and compare nodes whose members refer to runs
 * by index. Each node owns its children through unique_ptr, keeps a raw parent pointer, and may
 * carry a record read through record<T>(). Structural changes go through Qt's insert, remove and
 * layout notifications so attached views stay in step, and value changes emit dataChanged through
 * nodeChanged. AddRunNodes turns file paths into group and run names, reuses runs already present
 * for the same folder, and inserts each group's new runs in one batch before sorting.
 */
#include "treemodel.h"

#include "logdata/channels.h"
#include "logdata/stringtokenizer.h"

#include <QHash>

#include <algorithm>
#include <unordered_map>

namespace runscope {

namespace {

constexpr auto kCompareFolder = "Compare";

bool textLess(const std::unique_ptr<TreeNode> &a, const std::unique_ptr<TreeNode> &b)
{
    const int ci = a->text.compare(b->text, Qt::CaseInsensitive);
    // Texts are ordered case-insensitively first. Texts that differ only in case put the greater
    // one first, so "abc" precedes "ABC".
    return ci != 0 ? ci < 0 : a->text > b->text; // lower case first, as the platform's collation
}

} // namespace

int TreeNode::row() const
{
    // The root has no parent and reports row 0.
    if (!parent)
        return 0;
    const auto &siblings = parent->children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    // -1 means the node is not among its parent's children.
    return -1;
}

TreeNode *TreeNode::nextSibling() const
{
    if (!parent)
        return nullptr;
    const int r = row() + 1;
    return r < static_cast<int>(parent->children.size()) ? parent->children[static_cast<std::size_t>(r)].get()
                                                         : nullptr;
}

bool IsWithin(const TreeNode *node, const TreeNode *ancestor)
{
    // A node counts as within itself.
    for (const TreeNode *n = node; n; n = n->parent)
        if (n == ancestor)
            return true;
    return false;
}

RunTreeModel::RunTreeModel(const StartupModes &modes, const ColorProfile &profile, QObject *parent)
    : QAbstractItemModel(parent), m_modes(modes), m_profile(profile), m_root(std::make_unique<TreeNode>())
{
}

RunTreeModel::~RunTreeModel() = default;

TreeNode *RunTreeModel::findTopLevel(const QString &text) const
{
    // The first top-level node with an exactly equal text is returned.
    for (const auto &n : m_root->children)
        if (n->text == text)
            return n.get();
    return nullptr;
}

TreeNode *RunTreeModel::compareFolder() const
{
    return findTopLevel(QLatin1String(kCompareFolder));
}

std::vector<TViewNodeData *> RunTreeModel::runs() const
{
    std::vector<TViewNodeData *> result;
    // Only the two levels under the root are searched. Nodes without a TViewNodeData record, such
    // as compare nodes, are skipped.
    for (const auto &folder : m_root->children)
        for (const auto &run : folder->children)
            if (auto *r = run->record<TViewNodeData>())
                result.push_back(r);
    return result;
}

// ---------------------------------------------------------------- building

void RunTreeModel::insertChild(TreeNode *parent, std::unique_ptr<TreeNode> child, int row)
{
    // A negative or too large row appends the child.
    if (row < 0 || row > static_cast<int>(parent->children.size()))
        row = static_cast<int>(parent->children.size());
    // beginInsertRows must come before the children vector changes, or attached views read rows
    // that do not match.
    beginInsertRows(indexOf(parent), row, row);
    child->parent = parent;
    parent->children.insert(parent->children.begin() + row, std::move(child));
    endInsertRows();
}

namespace {

// Where a file's run goes in the tree: the run folder, its name and its group's name.
struct RunPlace {
    QString folder, runName, parentName;
};

RunPlace placeOf(const QString &path)
{
    RunPlace place;
    // For example, "data/site/run7/log.txt" gives the file name "log.txt".
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // The first occurrence of "/" plus the file name ends the folder. A path without a slash gives
    // an empty folder.
    const qsizetype at = path.indexOf(QLatin1Char('/') + fileName);
    place.folder = at < 0 ? QString() : path.left(at);

    TStringTokenizer tokens(place.folder, QStringLiteral("/"));
    QString grandName;
    // The last three folder parts shift through grandName, parentName and runName.
    // "data/site/run7" gives run "run7", group "site" and grand "data".
    while (tokens.HasMoreTokens()) {
        grandName = place.parentName;
        place.parentName = place.runName;
        place.runName = tokens.NextToken();
    }
    // A maintenanceLog group is prefixed with its own parent, so "site/maintenanceLog/run7" goes
    // into the group "site/maintenanceLog".
    if (place.parentName.compare(QLatin1String("maintenanceLog"), Qt::CaseInsensitive) == 0)
        place.parentName = grandName + QLatin1Char('/') + place.parentName;
    // A folder with fewer than two parts has no group name and goes under "LogFiles".
    if (place.parentName.isEmpty())
        place.parentName = QStringLiteral("LogFiles");
    return place;
}

// The runs of one folder node by text, existing and new alike.
struct FolderRuns {
    // Run nodes made in this call. They stay outside the tree until the batched insert.
    std::vector<std::unique_ptr<TreeNode>> added;
    QHash<QString, TreeNode *> byText;
    // Keyed by source folder, so a second path from the same folder reuses that run.
    QHash<QString, TreeNode *> byFolder;
    void take(TreeNode *run)
    {
        // insert replaces any earlier entry, so the last run taken with a given text or folder
        // wins.
        byText.insert(run->text, run);
        if (const auto *r = run->record<TViewNodeData>())
            byFolder.insert(r->folder, run);
    }
};

} // namespace

TreeNode *RunTreeModel::AddRunNode(const QString &path, const QString &origin)
{
    // AddRunNodes returns exactly one node per path, so front() is the node for this path.
    return AddRunNodes(QStringList{path}, origin).front();
}

std::vector<TreeNode *> RunTreeModel::AddRunNodes(const QStringList &paths, const QString &origin)
{
    std::vector<TreeNode *> result;
    result.reserve(static_cast<std::size_t>(paths.size()));
    std::vector<TreeNode *> created;
    QHash<QString, TreeNode *> topLevel;
    for (auto it = m_root->children.rbegin(); it != m_root->children.rend(); ++it)
        topLevel.insert((*it)->text, it->get()); // the first of equal texts wins, as a search would
    std::vector<TreeNode *> folderOrder;         // folder nodes with new runs, in first-use order
    std::unordered_map<TreeNode *, FolderRuns> runsOf;

    for (const QString &path : paths) {
        const RunPlace place = placeOf(path);
        TreeNode *folderNode = topLevel.value(place.parentName);
        // A missing group folder is appended to the top level at once, with its own insert
        // signals, and is not sorted here.
        if (!folderNode) {
            auto n = std::make_unique<TreeNode>();
            n->text = place.parentName;
            folderNode = n.get();
            insertChild(m_root.get(), std::move(n));
            topLevel.insert(place.parentName, folderNode);
        }
        // The first time a folder is met in this call, its existing runs are indexed so that names
        // and folders already in the tree are found.
        auto [entry, isNew] = runsOf.try_emplace(folderNode);
        FolderRuns &runs = entry->second;
        if (isNew) {
            folderOrder.push_back(folderNode);
            for (const auto &child : folderNode->children)
                runs.take(child.get());
        }
        // The same source folder returns the existing run, or one made earlier in this call, so
        // the result may list one node for several paths.
        if (TreeNode *same = runs.byFolder.value(place.folder)) {
            result.push_back(same);
            continue;
        }
        // An equal name from another folder (another archive): listed beside it.
        QString text = place.runName;
        // For example, a second "run7" with origin "b.zip" becomes "run7 (b.zip)", and then "run7
        // (b.zip) (2)" if that is taken too. Without an origin it becomes "run7 (2)".
        if (runs.byText.contains(text)) {
            const QString base = origin.isEmpty() ? text : text + QStringLiteral(" (%1)").arg(origin);
            text = base;
            for (int k = 2; runs.byText.contains(text); ++k)
                text = base + QStringLiteral(" (%1)").arg(k);
        }
        // The record's name joins group and text, for example "site/run7".
        auto run = newRunNode(text, place.parentName + QLatin1Char('/') + text, place.folder);
        // The parent is set now, although the node joins the children vector only in the batched
        // insert below.
        run->parent = folderNode;
        TreeNode *node = run.get();
        runs.take(node);
        runs.added.push_back(std::move(run));
        created.push_back(node);
        result.push_back(node);
    }

    // Folders are handled in first-use order with one insert notification each. For example, three
    // new runs on a folder of five children fill rows 5 to 7.
    for (TreeNode *folderNode : folderOrder) {
        FolderRuns &runs = runsOf[folderNode];
        if (runs.added.empty())
            continue;
        const int first = static_cast<int>(folderNode->children.size());
        beginInsertRows(indexOf(folderNode), first, first + static_cast<int>(runs.added.size()) - 1);
        for (auto &run : runs.added)
            folderNode->children.push_back(std::move(run));
        endInsertRows();
        SetActivity(folderNode, NodeActivity::Unmarked); // new runs: the folder shows closed again
        // The new rows are appended first and then moved by the sort's layout change.
        SortChildren(folderNode);
    }
    // runNodeAdded is emitted only after every insert and sort, so listeners see the finished
    // tree.
    for (TreeNode *node : created)
        Q_EMIT runNodeAdded(node);
    return result;
}

std::unique_ptr<TreeNode> RunTreeModel::newRunNode(const QString &text, const QString &name,
                                                   const QString &folder) const
{
    auto record = std::make_unique<TViewNodeData>();
    record->state = NodeState::Off;
    record->name = name;
    record->folder = folder;
    auto run = std::make_unique<TreeNode>();
    run->text = text;
    record->node = run.get();
    run->data = std::move(record);

    // The captions once, shared by every channel node (an archive may list 100,000 runs).
    static const std::vector<QString> captions = [] {
        // Built once on first use and kept for the life of the program.
        std::vector<QString> c;
        for (const ChannelInfo &info : kChannelCatalogue)
            c.emplace_back(QLatin1String(info.caption));
        return c;
    }();
    // k advances for every catalogue entry, skipped or not, so it stays aligned with captions.
    std::size_t k = 0;
    for (const ChannelInfo &info : kChannelCatalogue) {
        const QString &caption = captions[k++];
        // A channel is made when it is always shown, or when the mode it belongs to is on.
        const bool wanted = info.shownIn == ChannelShownIn::Always ||
                            (info.shownIn == ChannelShownIn::ExpertMode && m_modes.expertMode) ||
                            (info.shownIn == ChannelShownIn::DtfMode && m_modes.dtfMode);
        if (!wanted)
            continue;
        // The channel number indexes the profile's sixteen-entry arrays. Colour and visibility are
        // copied from the profile when the run is made.
        const auto c = static_cast<std::size_t>(info.channel);
        auto channel = std::make_unique<TChildNodeData>();
        const bool shown = m_profile.shown[c];
        channel->state = shown ? NodeState::On : NodeState::Off;
        channel->name = caption;
        channel->channel = info.channel;
        channel->color = m_profile.color[c];
        auto node = std::make_unique<TreeNode>();
        node->text = channel->name;
        node->data = std::move(channel);
        // Channel nodes are added directly, without insert signals, because the run node is not
        // yet in the tree.
        node->parent = run.get();
        run->children.push_back(std::move(node));
    }
    return run;
}

TreeNode *RunTreeModel::AddChannelNode(TreeNode *runNode, const QString &caption, std::uint32_t color, bool shown,
                                       int channel)
{
    auto record = std::make_unique<TChildNodeData>();
    record->state = shown ? NodeState::On : NodeState::Off;
    record->name = caption;
    record->channel = channel;
    record->color = color;
    auto node = std::make_unique<TreeNode>();
    node->text = caption;
    node->data = std::move(record);
    TreeNode *result = node.get();
    // The channel node is appended at the run's end with insert signals, and the children are not
    // sorted.
    insertChild(runNode, std::move(node));
    return result;
}

TreeNode *RunTreeModel::AddCompareNode(int number, const std::vector<TViewNodeData *> &runs)
{
    TreeNode *folder = compareFolder();
    // A new Compare folder is placed at row 0 and marked as holding compares.
    if (!folder) {
        auto n = std::make_unique<TreeNode>();
        n->text = QLatin1String(kCompareFolder);
        n->holdsCompares = true;
        folder = n.get();
        insertChild(m_root.get(), std::move(n), 0); // the first top-level node
    } else {
        // An existing folder, perhaps one a log group created with that name, is marked as holding
        // compares and set active.
        folder->holdsCompares = true;
        SetActivity(folder, NodeActivity::Active);
    }
    auto record = std::make_unique<TCompareNodeData>();
    record->state = NodeState::Off;
    record->name = QStringLiteral("Compare %1").arg(number);
    record->number = number;
    record->runs = runs;
    auto node = std::make_unique<TreeNode>();
    node->text = record->name;
    record->node = node.get();
    node->data = std::move(record);
    TreeNode *compare = node.get();
    insertChild(folder, std::move(node));
    // One member per run, in the order given. runIndex points into the compare record's runs and
    // is what NodeTextColor uses to find a colour.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        auto childRecord = std::make_unique<TCompareChildNodeData>();
        childRecord->state = NodeState::On;
        childRecord->name = QStringLiteral("child");
        childRecord->runIndex = static_cast<int>(i);
        childRecord->active = true;
        auto child = std::make_unique<TreeNode>();
        child->text = runs[i]->name;
        child->data = std::move(childRecord);
        insertChild(compare, std::move(child));
    }
    return compare;
}

void RunTreeModel::DeleteNode(TreeNode *node)
{
    // The node must have a parent, so neither the root nor a detached node can be deleted.
    TreeNode *parent = node->parent;
    const int row = node->row();
    // A selection inside the removed subtree is cleared before the erase, so m_selected never
    // points at a destroyed node. The signal is sent only after endRemoveRows.
    const bool selectionGoes = m_selected && IsWithin(m_selected, node);
    if (selectionGoes)
        m_selected = nullptr;
    beginRemoveRows(indexOf(parent), row, row);
    // Erasing the unique_ptr destroys the node with its whole subtree.
    parent->children.erase(parent->children.begin() + row);
    endRemoveRows();
    if (selectionGoes)
        Q_EMIT selectionMoved(nullptr);
}

void RunTreeModel::ReleaseRecords()
{
    std::vector<TreeNode *> stack{m_root.get()};
    while (!stack.empty()) {
        TreeNode *n = stack.back();
        stack.pop_back();
        // The root's and the top-level folders' records are kept. Every deeper node loses its
        // record, while the nodes themselves stay.
        if (n->parent && n->parent != m_root.get())
            n->data.reset();
        for (const auto &c : n->children)
            stack.push_back(c.get());
    }
}

// ---------------------------------------------------------------- what a node shows

void RunTreeModel::SetSelected(TreeNode *node)
{
    // Only selectionMoved is emitted, with no dataChanged, so selection-dependent pictures and
    // colours are left to listeners.
    m_selected = node;
    Q_EMIT selectionMoved(node);
}

void RunTreeModel::SortChildren(TreeNode *parent)
{
    // Children already in order cause no layout signals.
    if (std::is_sorted(parent->children.begin(), parent->children.end(), textLess))
        return;
    Q_EMIT layoutAboutToBeChanged({indexOf(parent)}, QAbstractItemModel::VerticalSortHint);
    std::stable_sort(parent->children.begin(), parent->children.end(), textLess);
    // Persistent indexes still hold their old rows but the right node pointers. Each one is
    // rebuilt from its node's new row.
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

void RunTreeModel::SortTopLevel()
{
    SortChildren(m_root.get());
}

void RunTreeModel::SetActivity(TreeNode *node, NodeActivity activity)
{
    node->activity = activity;
    nodeChanged(node);
}

void RunTreeModel::SetChannelShown(TreeNode *channelNode, bool shown)
{
    // The node must be a channel node, because its record is used without a check.
    channelNode->record<TChildNodeData>()->state = shown ? NodeState::On : NodeState::Off;
    nodeChanged(channelNode);
}

void RunTreeModel::SetPickingColor(TreeNode *channelNode, bool picking)
{
    channelNode->record<TChildNodeData>()->pickingColor = picking;
    nodeChanged(channelNode);
}

void RunTreeModel::SetMemberActive(TreeNode *memberNode, bool active)
{
    memberNode->record<TCompareChildNodeData>()->active = active;
    nodeChanged(memberNode);
}

void RunTreeModel::nodeChanged(TreeNode *node)
{
    const QModelIndex i = indexOf(node);
    // The root and detached nodes have no index and send no signal.
    if (i.isValid())
        Q_EMIT dataChanged(i, i);
}

void RunTreeModel::SetExpanded(TreeNode *node, bool expanded)
{
    node->expanded = expanded;
    // Expansion is not part of the item data, so it goes out on its own signal instead of
    // dataChanged.
    Q_EMIT expandedChanged(node, expanded);
}

void RunTreeModel::SetText(TreeNode *node, const QString &text)
{
    node->text = text;
    nodeChanged(node);
}

void RunTreeModel::Repaint()
{
    Q_EMIT repaintRequested();
}

void RunTreeModel::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

TreeNode *RunTreeModel::FindChannelNode(const TViewNodeData &run, int channel)
{
    if (!run.node)
        return nullptr;
    // Returns the first child whose channel matches.
    for (const auto &child : run.node->children)
        if (const auto *ch = child->record<TChildNodeData>(); ch && ch->channel == channel)
            return child.get();
    return nullptr;
}

void RunTreeModel::SetChannelCaption(TViewNodeData &run, int channel, const QString &text)
{
    if (!run.node)
        return;
    // Unlike FindChannelNode, this renames every channel node with that number.
    for (const auto &child : run.node->children)
        if (const auto *ch = child->record<TChildNodeData>(); ch && ch->channel == channel)
            SetText(child.get(), text);
}

void RunTreeModel::SetChannelSource(TViewNodeData &run, int channel, const QString &path)
{
    // Without a matching channel node, the path is dropped.
    if (TreeNode *n = FindChannelNode(run, channel))
        n->record<TChildNodeData>()->sourceFile = path;
}

std::uint32_t RunTreeModel::FirstShownChannelColor(const std::vector<TViewNodeData *> &runs, int index)
{
    if (index < 0 || index >= static_cast<int>(runs.size()) || !runs[static_cast<std::size_t>(index)]->node)
        return 0;
    const auto &channels = runs[static_cast<std::size_t>(index)]->node->children;
    // The scan starts at the run's second child node, so the first one is never used. It returns 0
    // when nothing is shown or the index is out of range.
    for (std::size_t i = 1; i < channels.size(); ++i) {
        const auto *ch = channels[i]->record<TChildNodeData>();
        if (ch && ch->shown())
            return ch->color;
    }
    return 0;
}

std::optional<std::uint32_t> RunTreeModel::NodeTextColor(const TreeNode *node, bool isSelected) const
{
    // A channel node always shows its own colour.
    if (const auto *ch = node->record<TChildNodeData>())
        return ch->color;
    if (const auto *member = node->record<TCompareChildNodeData>())
        return FirstShownChannelColor(node->parent->record<TCompareNodeData>()->runs, member->runIndex);
    if (const auto *run = node->record<TViewNodeData>()) {
        // A selected run returns its colour only when that colour is 255. Otherwise it gets no
        // value and takes the view's default.
        if (!isSelected || run->textColor == 255)
            return run->textColor;
    }
    return std::nullopt;
}

QString RunTreeModel::NodeHint(const TreeNode *node)
{
    // Only run nodes carry a hint; every other node gives an empty text.
    const auto *run = node ? node->record<TViewNodeData>() : nullptr;
    return run ? run->hint : QString();
}

} // namespace runscope
