#pragma once
// Reads a theme package file: its member files (inflated, keyed by name) and
// the package information of its "main.xml". The description's further
// content is read by a derived class through ParseDescription.
#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/hresult.h"

namespace kestrunesp {

// A member's bytes never change once read: a reload stores new buffers, so
// a holder of the old one keeps valid bytes.
using MemberBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

class CBasicPackage {
public:
  CBasicPackage() = default;
  CBasicPackage(const CBasicPackage&) = delete;
  CBasicPackage& operator=(const CBasicPackage&) = delete;
  virtual ~CBasicPackage() = default;

  // Reads the file at the package path. With `flag` clear, the rows after
  // the one that names "main.xml" are not visited for that entry. Answers
  // what ParseDescription answers; a missing or foreign file reads as empty.
  HRESULT Load(bool flag);

  void SetPath(std::u16string path) { m_path = std::move(path); }
  void SetFileName(std::u16string name) { m_fileName = std::move(name); }
  const std::u16string& Path() const { return m_path; }
  const std::u16string& FileName() const { return m_fileName; }
  const std::u16string& Author() const { return m_author; }
  const std::u16string& Email() const { return m_email; }
  const std::u16string& Url() const { return m_url; }
  const std::u16string& Name() const { return m_name; }
  const std::u16string& Description() const { return m_description; }

  // The member of exactly that name, or null.
  MemberBytes Member(const std::u16string& name) const;
  std::size_t MemberCount() const { return m_members.size(); }

protected:
  virtual HRESULT ParseDescription() = 0;
  const pugi::xml_document& DescriptionDocument() const { return m_descriptionDoc; }

private:
  void ReadEntries(bool flag);
  void ReadInfo();
  void StoreMember(std::uint32_t fileId, std::vector<std::uint8_t> inflated, bool flag);

  pugi::xml_document m_fileTable;
  pugi::xml_document m_descriptionDoc;
  std::u16string m_path, m_fileName, m_author, m_email, m_url, m_name, m_description;
  std::map<std::u16string, MemberBytes> m_members;
};

}  // namespace kestrunesp
