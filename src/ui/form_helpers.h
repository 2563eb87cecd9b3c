// Small pieces every window uses: texts between the core's UTF-8 and Qt, and a control
// given the name the program's tests find it by and the name a screen reader says.
#pragma once

#include <QString>
#include <string>

namespace stanset {

inline QString U(const char* s) { return QString::fromUtf8(s); }
inline QString U(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string S(const QString& s) { return s.toUtf8().toStdString(); }

template <typename W>
W* Named(W* w, const QString& name, const QString& accessible = {}) {
    w->setObjectName(name);
    if (!accessible.isEmpty()) w->setAccessibleName(accessible);
    return w;
}

}  // namespace stanset
