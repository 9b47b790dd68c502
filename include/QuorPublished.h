#pragma once
// Finding and publishing the shared objects of the process by interface type.
// Every interface whose object is published is listed below once with its
// reference name; Find, Publish and Unpublish take the name from the type, so
// a misspelt name or a type that is never published does not compile. The
// names stay the ones other code reads by string through QuorGetReference.
#include <concepts>
#include <type_traits>

#include "QuorCom.h"

namespace quor {

template <class Interface>
struct PublishedName;  // defined by QUOR_PUBLISHED_AS only

template <class Interface>
concept Publishable = requires {
  { PublishedName<Interface>::value } -> std::convertible_to<const char16_t*>;
};

// The object published for `Interface` (no reference is taken); null when none.
template <Publishable Interface>
Interface* Find() {
  Interface* object = nullptr;
  return SUCCEEDED(QuorFind(PublishedName<Interface>::value, &object)) ? object : nullptr;
}

// Publishes `object` under its interface's name; E_FAIL when the name is taken.
// The interface is always named, so a derived object is converted to it first.
template <Publishable Interface>
HRESULT Publish(std::type_identity_t<Interface>* object) {
  return QuorRegisterReference(PublishedName<Interface>::value, object);
}

template <Publishable Interface>
HRESULT Unpublish() {
  return QuorRemoveReference(PublishedName<Interface>::value);
}

}  // namespace quor

#define QUOR_PUBLISHED_AS(Interface, name)        \
  template <>                                     \
  struct quor::PublishedName<Interface> {         \
    static constexpr const char16_t* value = name; \
  }

class IFramePainter;
class IKestruneClient;
class IKestruneCtlPool;
class IKestruneDataLayer;
class IKestruneDataLayerHistory;
class IKestruneDlgPool;
class IKestruneExternalDispatch;
class IKestruneFrame;
class IKestruneFrameNav;
class IKestruneInfo;
class IKestruneItemListController;
class IKestrunePipeServer;
class IKestruneSQL;
class IKestruneTagController;
class IKestruneTheme;
class IKestruneTreeController;
class ISysInfo;

// Published by the options store when it is made.
QUOR_PUBLISHED_AS(IKestruneInfo, u"IKestruneInfo");
// Published by the main frame.
QUOR_PUBLISHED_AS(IKestruneFrame, u"IKestruneFrame");
QUOR_PUBLISHED_AS(IFramePainter, u"IFramePainter");
QUOR_PUBLISHED_AS(ISysInfo, u"ISysInfo");
QUOR_PUBLISHED_AS(IKestruneTheme, u"IKestruneTheme");
QUOR_PUBLISHED_AS(IKestruneDlgPool, u"IKestruneDlgPool");
QUOR_PUBLISHED_AS(IKestruneDataLayer, u"IKestruneDataLayer");
QUOR_PUBLISHED_AS(IKestruneSQL, u"IKestruneSQL");
QUOR_PUBLISHED_AS(IKestruneDataLayerHistory, u"IKestruneDataLayerHistory");
QUOR_PUBLISHED_AS(IKestrunePipeServer, u"IKestrunePipeServer");
QUOR_PUBLISHED_AS(IKestruneExternalDispatch, u"IKestruneExternalDispatch");
QUOR_PUBLISHED_AS(IKestruneFrameNav, u"IKestruneFrameNav");
// Published by the user-interface client.
QUOR_PUBLISHED_AS(IKestruneClient, u"IKestruneClient");
QUOR_PUBLISHED_AS(IKestruneCtlPool, u"IKestruneCtlPool");
QUOR_PUBLISHED_AS(IKestruneItemListController, u"IKestruneItemListController");
QUOR_PUBLISHED_AS(IKestruneTagController, u"IKestruneTagController");
QUOR_PUBLISHED_AS(IKestruneTreeController, u"IKestruneTreeController");
