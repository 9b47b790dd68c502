/*
 * Reads a module's UTF-16 resource string as a Qt text; the list form splits that same text.
 */
#include "platform/ui/res_text.h"

#include "platform/resource.h"

namespace plat {

QString ResText(HMODULE module, UINT id) { return QString::fromStdU16String(LoadResString(module, id)); }

QStringList ResParts(HMODULE module, UINT id) { return ResText(module, id).split(u'|', Qt::SkipEmptyParts); }

}  // namespace plat
