/*
 * Gathers what one request works with into a single DsServices: published objects are looked up,
 * two utility objects are created and owned by the scope.
 */
#include "DSServices.h"

#include "IResUtil.h"
#include "IStringUtil.h"
#include "QuorPublished.h"

namespace kestruneds {

DsServiceScope::DsServiceScope()
    : m_stringUtil(CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil")),
      m_resUtil(CreateObject<IResUtil>(u"QuorRTU", u"IResUtil")) {
  m_services.dataLayer = quor::Find<IKestruneDataLayer>();
  m_services.sql = quor::Find<IKestruneSQL>();
  m_services.info = quor::Find<IKestruneInfo>();
  m_services.theme = quor::Find<IKestruneTheme>();
  m_services.itemList = quor::Find<IKestruneItemListController>();
  m_services.frame = quor::Find<IKestruneFrame>();
  QuorGetResource(&m_services.resources);
  // Borrowed from the owning members, so these pointers end with the scope.
  m_services.stringUtil = m_stringUtil.get();
  m_services.resUtil = m_resUtil.get();
}

DsServiceScope::~DsServiceScope() = default;

}  // namespace kestruneds
