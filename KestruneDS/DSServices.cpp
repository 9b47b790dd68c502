#include "DSServices.h"

#include "IResUtil.h"
#include "IStringUtil.h"

namespace kestruneds {

DsServiceScope::DsServiceScope()
    : m_stringUtil(CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil")),
      m_resUtil(CreateObject<IResUtil>(u"QuorRTU", u"IResUtil")) {
  QuorFind(u"IKestruneDataLayer", &m_services.dataLayer);
  QuorFind(u"IKestruneSQL", &m_services.sql);
  QuorFind(u"IKestruneInfo", &m_services.info);
  QuorFind(u"IKestruneTheme", &m_services.theme);
  QuorFind(u"IKestruneItemListController", &m_services.itemList);
  QuorFind(u"IKestruneFrame", &m_services.frame);
  QuorGetResource(&m_services.resources);
  m_services.stringUtil = m_stringUtil.get();
  m_services.resUtil = m_resUtil.get();
}

DsServiceScope::~DsServiceScope() = default;

}  // namespace kestruneds
