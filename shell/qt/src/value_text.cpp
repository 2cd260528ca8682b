/*
 * Formats wire values through the toolkit and converts UTF-8 strings to and from QString by
 * length, so embedded nulls survive.
 */
#include "objv/shell/qt/value_text.hpp"

#include "objv/toolkit/value_text.hpp"

namespace objv::shell::qt {

std::string value_text(const wire::Value& v) {
    return tk::format_value(v);
}

QString qstr(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string utf8(const QString& s) {
    return s.toUtf8().toStdString();
}

} // namespace objv::shell::qt
