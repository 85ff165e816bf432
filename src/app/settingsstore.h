#pragma once
// The program's settings key ("Corvane"/"Runscope2" in the platform's native store), or an
// INI file standing in for it (runscope-cli). Each operation opens and closes it itself.

#include "profile.h"
#include "unziplimits.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace runscope {

class SettingsStore {
public:
    SettingsStore() = default; // the user's real settings
    explicit SettingsStore(QString iniFile) : m_iniFile(std::move(iniFile)) {}

    std::unique_ptr<QSettings> open() const;
    // Whether the main key exists (holds any value or sub-key); reading never creates it.
    bool mainKeyExists() const;

private:
    QString m_iniFile;
};

// An integer value; nothing when the value is missing. A stored value that is no integer
// gives nothing as well and appends "Invalid data type for '<name>'" to `problems`.
std::optional<int> readIntegerValue(const QSettings &settings, const QString &name, QStringList &problems);

struct ProfileLoad {
    std::optional<int> splitterPosition; // "SplitterPosition" when present
    QStringList problems;                // one "Invalid data type for ..." text per bad value
};
// Reads "LineColor"n / "ShowLine"n over the profile. A value of the wrong type leaves its
// entry as the profile held it (the built-in value at start) and the others are still
// read: one bad value must not keep the program from starting. The caller shows the problems.
ProfileLoad LoadProfile(const SettingsStore &store, ColorProfile &profile);
// Writes all sixteen channels and takes them into `profile`.
void SaveDefaultProfile(const SettingsStore &store, const std::array<std::uint32_t, 16> &colors,
                        const std::array<bool, 16> &shown, ColorProfile &profile);
void SaveSplitterPosition(const SettingsStore &store, int width);
// "UnzipAskAboveMB" and "UnzipKeepFreeMB": the archive size that is asked about first and
// the disk space unzipping leaves free. Missing or invalid values give the defaults.
UnzipLimits ReadUnzipLimits(const SettingsStore &store);

} // namespace runscope
