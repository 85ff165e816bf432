/*
 * Reads and writes the program's settings through a QSettings object opened afresh for each call,
 * either the native store or an INI file. readIntegerValue tells missing values apart from
 * malformed ones, and LoadProfile uses it for sixteen colour and visibility pairs plus the
 * splitter position. Saving writes the same keys back. Unzip limits are stored in megabytes and
 * returned in bytes.
 */
#include "settingsstore.h"

namespace runscope {

std::unique_ptr<QSettings> SettingsStore::open() const
{
    // An empty INI path selects the native store under the fixed organisation and application
    // names.
    if (m_iniFile.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("Corvane"), QStringLiteral("Runscope2"));
    return std::make_unique<QSettings>(m_iniFile, QSettings::IniFormat);
}

bool SettingsStore::mainKeyExists() const
{
    const auto s = open();
    // allKeys lists values and sub-keys alike, so any entry at all counts.
    return !s->allKeys().isEmpty();
}

std::optional<int> readIntegerValue(const QSettings &settings, const QString &name, QStringList &problems)
{
    if (!settings.contains(name))
        return std::nullopt;
    bool ok = false;
    // A stored text that is not a whole number, such as "red", makes toInt fail and is reported. A
    // missing key is not reported.
    const int value = settings.value(name).toInt(&ok);
    if (!ok) {
        problems.append(QLatin1String("Invalid data type for '") + name + QLatin1Char('\''));
        return std::nullopt;
    }
    return value;
}

ProfileLoad LoadProfile(const SettingsStore &store, ColorProfile &profile)
{
    ProfileLoad loaded;
    if (!store.mainKeyExists())
        return loaded;
    const auto s = store.open();
    // Keys are numbered 1 to 16, while the arrays are indexed 0 to 15.
    for (int n = 1; n <= 16; ++n) {
        if (auto c = readIntegerValue(*s, QStringLiteral("LineColor%1").arg(n), loaded.problems))
            profile.color[static_cast<std::size_t>(n - 1)] = static_cast<std::uint32_t>(*c);
        if (auto v = readIntegerValue(*s, QStringLiteral("ShowLine%1").arg(n), loaded.problems))
            profile.shown[static_cast<std::size_t>(n - 1)] = *v != 0;
    }
    loaded.splitterPosition = readIntegerValue(*s, QStringLiteral("SplitterPosition"), loaded.problems);
    return loaded;
}

void SaveDefaultProfile(const SettingsStore &store, const std::array<std::uint32_t, 16> &colors,
                        const std::array<bool, 16> &shown, ColorProfile &profile)
{
    const auto s = store.open();
    for (std::size_t i = 0; i < 16; ++i) {
        // The colour is widened to qint64 so that the unsigned value is written without going
        // negative.
        s->setValue(QStringLiteral("LineColor%1").arg(i + 1), static_cast<qint64>(colors[i]));
        s->setValue(QStringLiteral("ShowLine%1").arg(i + 1), shown[i] ? 1 : 0);
        profile.color[i] = colors[i];
        profile.shown[i] = shown[i];
    }
}

void SaveSplitterPosition(const SettingsStore &store, int width)
{
    store.open()->setValue(QStringLiteral("SplitterPosition"), width);
}

UnzipLimits ReadUnzipLimits(const SettingsStore &store)
{
    UnzipLimits limits;
    const std::unique_ptr<QSettings> settings = store.open();
    const auto megabytes = [&](const char *name, std::uint64_t &target) {
        bool ok = false;
        const qlonglong value = settings->value(QLatin1String(name)).toLongLong(&ok);
        // Negative or unreadable values leave the default in place. For example, 512 becomes 512
        // << 20 = 536,870,912 bytes.
        if (ok && value >= 0)
            target = static_cast<std::uint64_t>(value) << 20;
    };
    megabytes("UnzipAskAboveMB", limits.askAboveBytes);
    megabytes("UnzipKeepFreeMB", limits.keepFreeBytes);
    return limits;
}

} // namespace runscope
