#pragma once
// The recently-used list of the File menu: at most eight entries, newest first. An entry is
// a local path or "Remote:" + remote folder + "/" + file name.

#include "settingsstore.h"

#include <QStringList>

namespace runscope {

class MruList {
public:
    static constexpr int kMaxEntries = 8;

    static bool IsRemote(const QString &entry);

    const QStringList &entries() const { return m_entries; }
    // Removes the older entry of the same local folder (or the equal remote entry), puts
    // the entry first and keeps at most eight.
    void Add(const QString &entry);
    void RemoveMruDuplicate(const QString &entry);

    // "MRU1".."MRU8"; remote entries only in expert mode.
    void LoadMruList(const SettingsStore &store, bool expertMode);
    void SaveMruList(const SettingsStore &store) const;

private:
    QStringList m_entries;
};

} // namespace runscope
