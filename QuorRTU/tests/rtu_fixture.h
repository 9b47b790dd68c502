#pragma once
// Objects of the utilities component, created the way components create them.
#include <gtest/gtest.h>

#include <QLocale>
#include <string>

#include "QuorCom.h"
#include "platform/bstr.h"
#include "platform/taskmem.h"

// Holds one reference to a new object of the component.
template <class Interface>
class Created {
public:
  explicit Created(const char16_t* interfaceName) { QuorCreate(u"QuorRTU", interfaceName, &object_); }
  Created(const Created&) = delete;
  Created& operator=(const Created&) = delete;
  ~Created() {
    if (object_) object_->Release();
  }
  Interface* operator->() const { return object_; }
  Interface* get() const { return object_; }

private:
  Interface* object_ = nullptr;
};

// Owns a CoTaskMemAlloc block handed out by the component.
template <class T>
struct TaskMem {
  T* p = nullptr;
  TaskMem() = default;
  TaskMem(const TaskMem&) = delete;
  TaskMem& operator=(const TaskMem&) = delete;
  ~TaskMem() { CoTaskMemFree(p); }
  T** out() {
    CoTaskMemFree(p);
    p = nullptr;
    return &p;
  }
};

// Sets the default locale for one test and restores it afterwards.
class ScopedLocale {
public:
  explicit ScopedLocale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
  ~ScopedLocale() { QLocale::setDefault(QLocale::c()); }
};

inline std::string Utf8(std::u16string_view text) { return plat::Utf16ToUtf8(text); }
