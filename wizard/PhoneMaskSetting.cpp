/*
 * Reads the mask from a JSON file laid out as a registry hive. Each node holds its subkeys under
 * "keys" and its entries under "values". The path is walked from "root" one segment at a time,
 * matching names without regard to case. A missing file, subkey or string entry yields the default
 * mask. An unreadable file, or one without an object "root", yields an empty string.
 */
#include "PhoneMaskSetting.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace {

// Key and value names of the hive compare without regard to letter case, as
// the registry's do.
std::optional<QJsonValue> member(const QJsonObject& object, const QString& name)
{
    // Linear scan: the first member whose name matches without regard to case wins, so of two
    // names that differ only in case, the one earlier in the object's iteration order is used.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return std::nullopt;
}

QString configHomeFromEnvironment()
{
    // A relative or empty value is ignored, and the path falls back to ~/.config.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

QString readPhoneMask()
{
    return readPhoneMask(configHomeFromEnvironment());
}

QString readPhoneMask(const QString& configHome)
{
    QFile file(configHome + QStringLiteral("/orvanta-light/user.json"));
    if (!file.exists())
        return kDefaultPhoneMask;
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject() || !document.object().value(QStringLiteral("root")).isObject())
        return {};
    QJsonObject node = document.object().value(QStringLiteral("root")).toObject();
    for (const QString& key :
         { QStringLiteral("Software"), QStringLiteral("Nuvek"), QStringLiteral("Orvanta Light") }) {
        const std::optional<QJsonValue> keys = member(node, QStringLiteral("keys"));
        const std::optional<QJsonValue> child = keys ? member(keys->toObject(), key) : std::nullopt;
        if (!child || !child->isObject())
            return kDefaultPhoneMask;
        node = child->toObject();
    }
    const std::optional<QJsonValue> values = member(node, QStringLiteral("values"));
    const std::optional<QJsonValue> mask
        = values ? member(values->toObject(), QStringLiteral("CallMask")) : std::nullopt;
    if (!mask || !mask->isString())
        return kDefaultPhoneMask;
    return mask->toString();
}
