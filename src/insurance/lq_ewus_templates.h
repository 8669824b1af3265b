// The request texts of the eWUŚ exchanges, with their ${...} placeholders, and the filling
// of those placeholders by escaped values.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace ewus
{

enum class LoginVariant { Doctor, CareProvider, Plain };

// `root` is the protocol's namespace root; `totp` adds the one-time code item when set.
QString loginTemplate(LoginVariant variant, const QString &root, bool totp);
QString logoutTemplate(const QString &root);
// Version "5.0" asks for the newer answer. The check's own namespace is the service's fixed name,
// whatever address the request goes to.
QString checkTemplate(const QString &root, const QString &brokerNamespace, const QString &version);

// XML text escaping of the five predefined references.
QString escapeText(const QString &value);

// Replaces every ${NAME} of the template by its escaped value in one pass, so that a value
// that happens to look like a placeholder is sent as it stands.
QString fill(const QString &templ, const QList<QPair<QString, QString>> &values);

} // namespace ewus
