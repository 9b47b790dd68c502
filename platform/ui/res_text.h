#pragma once
// Strings of a resource module as Qt texts, for the window layer and the
// frame: one text, or a list written as "|"-separated parts.
#include <QString>
#include <QStringList>

#include "platform/hresult.h"
#include "platform/module.h"

namespace plat {

// The string `id` of the module; empty when the module or the string is missing.
QString ResText(HMODULE module, UINT id);

// The "|"-separated parts of the string `id`. Empty parts are dropped, as the
// string utilities' split drops them, so a list's texts stay the only entries.
QStringList ResParts(HMODULE module, UINT id);

}  // namespace plat
