#pragma once
// The program's settings key ("Corvane"/"Runscope2" in the platform's native store), or an
// INI file standing in for it (runscope-cli). Each operation opens and closes it itself.

#include "profile.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace runscope {

class SettingsStore {
public:
    SettingsStore() = default;                       // the user's real settings
    explicit SettingsStore(QString iniFile) : m_iniFile(std::move(iniFile)) {}

    std::unique_ptr<QSettings> open() const;
    // Whether the main key exists (holds any value or sub-key); reading never creates it.
    bool mainKeyExists() const;

private:
    QString m_iniFile;
};

// An integer value; throws std::runtime_error("Invalid data type for '<name>'") when the
// stored value is no integer. Nothing when the value is missing.
std::optional<int> readIntegerValue(const QSettings &settings, const QString &name);

// Reads "LineColor"n / "ShowLine"n over the profile; returns "SplitterPosition" when present.
std::optional<int> LoadProfile(const SettingsStore &store, ColorProfile &profile);
// Writes all sixteen channels and takes them into `profile`.
void SaveDefaultProfile(const SettingsStore &store, const std::array<std::uint32_t, 16> &colors,
                        const std::array<bool, 16> &shown, ColorProfile &profile);
void SaveSplitterPosition(const SettingsStore &store, int width);

} // namespace runscope
