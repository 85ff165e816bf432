#include "settingsstore.h"

#include <stdexcept>

namespace runscope {

std::unique_ptr<QSettings> SettingsStore::open() const
{
    if (m_iniFile.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("Corvane"), QStringLiteral("Runscope2"));
    return std::make_unique<QSettings>(m_iniFile, QSettings::IniFormat);
}

bool SettingsStore::mainKeyExists() const
{
    const auto s = open();
    return !s->allKeys().isEmpty();
}

std::optional<int> readIntegerValue(const QSettings &settings, const QString &name)
{
    if (!settings.contains(name))
        return std::nullopt;
    bool ok = false;
    const int value = settings.value(name).toInt(&ok);
    if (!ok)
        throw std::runtime_error("Invalid data type for '" + name.toStdString() + "'");
    return value;
}

std::optional<int> LoadProfile(const SettingsStore &store, ColorProfile &profile)
{
    if (!store.mainKeyExists())
        return std::nullopt;
    const auto s = store.open();
    for (int n = 1; n <= 16; ++n) {
        if (auto c = readIntegerValue(*s, QStringLiteral("LineColor%1").arg(n)))
            profile.color[static_cast<std::size_t>(n - 1)] = static_cast<std::uint32_t>(*c);
        if (auto v = readIntegerValue(*s, QStringLiteral("ShowLine%1").arg(n)))
            profile.shown[static_cast<std::size_t>(n - 1)] = *v != 0;
    }
    return readIntegerValue(*s, QStringLiteral("SplitterPosition"));
}

void SaveDefaultProfile(const SettingsStore &store, const std::array<std::uint32_t, 16> &colors,
                        const std::array<bool, 16> &shown, ColorProfile &profile)
{
    const auto s = store.open();
    for (std::size_t i = 0; i < 16; ++i) {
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

} // namespace runscope
