/*
 * Holds the recently used entries in memory and mirrors them to the settings keys MRU1 to MRU8.
 * Local entries are matched by folder, remote ones only by equal text.
 */
#include "mrulist.h"

namespace runscope {

namespace {

// Everything up to and including the last '/' or '\\'; example: "C:\\runs\\a\\Pump.txt" gives
// "C:\\runs\\a\\". Without a separator cut is -1 and the result is empty.
QString folderOf(const QString &entry)
{
    const qsizetype cut = std::max(entry.lastIndexOf(QLatin1Char('/')), entry.lastIndexOf(QLatin1Char('\\')));
    return entry.left(cut + 1);
}

} // namespace

bool MruList::IsRemote(const QString &entry)
{
    // "Remote:" alone, with nothing after it, does not count as remote.
    return entry.size() > 7 && entry.startsWith(QLatin1String("Remote:"));
}

void MruList::RemoveMruDuplicate(const QString &entry)
{
    if (m_entries.isEmpty())
        return;
    if (IsRemote(entry)) {
        m_entries.removeOne(entry);
        return;
    }
    const QString folder = folderOf(entry);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // Only the first entry of the same folder is removed.
        if (folderOf(m_entries.at(i)) == folder) {
            m_entries.removeAt(i);
            return;
        }
    }
}

void MruList::Add(const QString &entry)
{
    RemoveMruDuplicate(entry);
    m_entries.prepend(entry);
    while (m_entries.size() > kMaxEntries)
        m_entries.removeLast();
}

void MruList::LoadMruList(const SettingsStore &store, bool expertMode)
{
    if (!store.mainKeyExists())
        return;
    const auto s = store.open();
    for (int n = 1; n <= kMaxEntries; ++n) {
        const QString entry = s->value(QStringLiteral("MRU%1").arg(n)).toString();
        // Missing or empty keys are skipped, so later entries move up in the list.
        if (entry.isEmpty())
            continue;
        if (!IsRemote(entry) || expertMode)
            m_entries.append(entry);
    }
}

void MruList::SaveMruList(const SettingsStore &store) const
{
    const auto s = store.open();
    for (int n = 1; n <= kMaxEntries; ++n) {
        const QString key = QStringLiteral("MRU%1").arg(n);
        // Keys beyond the list's length are removed, so a shorter list leaves no stale entries
        // behind.
        if (n <= m_entries.size())
            s->setValue(key, m_entries.at(n - 1));
        else
            s->remove(key);
    }
}

} // namespace runscope
