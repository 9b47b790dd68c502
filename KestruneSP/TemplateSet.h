#pragma once
// The seven template engines of a scheme, one per template mode, guarded by
// the template lock, and the page rendering the data service asks for.
#include <array>

#include "IKestruneTheme.h"
#include "TemplateHtml.h"
#include "ThemePackage.h"
#include "platform/critsec.h"

namespace kestrunesp {

class CTemplateSet {
public:
  // Passes each template member of the scheme (empty text when missing) to
  // the engine of its mode.
  void Load(const CThemePackage& package, const THEMEDESC& scheme);
  // The page as a CoTaskMemAlloc copy the caller frees; E_FAIL for an empty
  // page or an unknown kind.
  HRESULT Render(IKestruneRecord** records, int count, TEMPLATEKIND kind, char** html);

private:
  CRITICAL_SECTION m_lock;  // the template lock
  std::array<CTemplateHtml, TEMPLATE_SLOTS> m_engines;
};

}  // namespace kestrunesp
