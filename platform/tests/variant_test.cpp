/*
 * Checks who owns what in the VARIANT and SAFEARRAY functions. Copies of texts and arrays must
 * have storage of their own, so that clearing or resizing one side leaves the other intact, and
 * scalars must keep tag and value. The array tests also cover bounds, element access by index and
 * the lock that keeps an array from being destroyed while its data is in use.
 */
#include <gtest/gtest.h>

#include "platform/variant.h"

namespace {

TEST(Variant, ClearAndCopyOwnTheirTexts) {
  VARIANT a;
  VariantInit(&a);
  EXPECT_EQ(a.vt, VT_EMPTY);
  a.vt = VT_BSTR;
  a.bstrVal = SysAllocString(u"text");
  VARIANT b;
  VariantInit(&b);
  // The target starts as an integer, so the copy has to replace the tag as well as the value.
  b.vt = VT_I4;
  b.lVal = 3;
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_EQ(b.vt, VT_BSTR);
  // A different pointer shows that the text was duplicated. Clearing a below would otherwise free
  // the text that b still reads.
  EXPECT_NE(b.bstrVal, a.bstrVal);
  EXPECT_EQ(plat::BstrView(b.bstrVal), u"text");
  EXPECT_EQ(VariantClear(&a), S_OK);
  EXPECT_EQ(a.vt, VT_EMPTY);
  EXPECT_EQ(plat::BstrView(b.bstrVal), u"text");
  VariantClear(&b);
}

TEST(Variant, ScalarCopiesKeepTagAndValue) {
  struct Case {
    VARTYPE vt;
    std::int64_t bits;
  };
  const Case cases[] = {{VT_NULL, 0}, {VT_I2, -5}, {VT_I4, 123456}, {VT_INT, -1}, {VT_I8, 1LL << 40}, {VT_R8, 0}, {VT_DATE, 0}};
  for (const Case& c : cases) {
    plat::VariantHolder src, dst;
    src.vt = c.vt;
    // The value is set through the 64-bit member whatever the tag, so the comparison of llVal
    // below covers the full width and not just the bytes that a VT_I2 uses.
    src.llVal = c.bits;
    if (c.vt == VT_R8 || c.vt == VT_DATE) src.dblVal = 45000.25;
    ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
    EXPECT_EQ(dst.vt, c.vt);
    EXPECT_EQ(dst.llVal, src.llVal);
  }
}

TEST(SafeArray, BoundsAndElementTypes) {
  struct Case {
    VARTYPE vt;
    LONG lower;
    ULONG count;
    UINT elementSize;
  };
  const Case cases[] = {{VT_BSTR, 0, 3, sizeof(BSTR)}, {VT_VARIANT, 1, 2, sizeof(VARIANT)},
                        {VT_UI1, 0, 0, 1},             {VT_I4, -2, 5, 4}};
  for (const Case& c : cases) {
    SAFEARRAY* a = SafeArrayCreateVector(c.vt, c.lower, c.count);
    ASSERT_NE(a, nullptr);
    VARTYPE vt = 0;
    LONG lb = 99, ub = 99;
    EXPECT_EQ(SafeArrayGetVartype(a, &vt), S_OK);
    EXPECT_EQ(vt, c.vt);
    EXPECT_EQ(SafeArrayGetDim(a), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(a), c.elementSize);
    EXPECT_EQ(SafeArrayGetLBound(a, 1, &lb), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a, 1, &ub), S_OK);
    EXPECT_EQ(lb, c.lower);
    // Five elements from -2 end at -2 + 5 - 1 = 2. The empty vector from 0 ends at -1, one below
    // its lower bound.
    EXPECT_EQ(ub, c.lower + static_cast<LONG>(c.count) - 1);
    // Dimensions are numbered from 1, so 2 is past the end of a vector.
    EXPECT_EQ(SafeArrayGetLBound(a, 2, &lb), DISP_E_BADINDEX);
    LONG below = c.lower - 1, above = c.lower + static_cast<LONG>(c.count);
    std::int32_t scratch[8] = {};
    EXPECT_EQ(SafeArrayGetElement(a, &below, scratch), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetElement(a, &above, scratch), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
  }
  EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
}

TEST(SafeArray, ElementsAreCopiedInAndOutAndFreedWithTheArray) {
  plat::SafeArrayHolder texts(SafeArrayCreateVector(VT_BSTR, 0, 2));
  plat::BstrHolder hello(SysAllocString(u"hello"));
  LONG i0 = 0, i1 = 1;
  // A BSTR element is passed in as the pointer itself, while variants and integers go in by
  // address. Reading one back takes the address of a BSTR.
  ASSERT_EQ(SafeArrayPutElement(texts.get(), &i0, hello.get()), S_OK);
  ASSERT_EQ(SafeArrayPutElement(texts.get(), &i1, nullptr), S_OK);
  BSTR out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(texts.get(), &i0, &out), S_OK);
  EXPECT_NE(out, hello.get());
  EXPECT_EQ(plat::BstrView(out), u"hello");
  // The element read out is a separate copy, so the caller frees it; the array and the holder keep
  // theirs.
  SysFreeString(out);

  plat::SafeArrayHolder variants(SafeArrayCreateVector(VT_VARIANT, 0, 1));
  plat::VariantHolder v;
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"inside");
  ASSERT_EQ(SafeArrayPutElement(variants.get(), &i0, &v), S_OK);
  plat::VariantHolder got;
  ASSERT_EQ(SafeArrayGetElement(variants.get(), &i0, &got), S_OK);
  EXPECT_EQ(plat::BstrView(got.bstrVal), u"inside");

  plat::SafeArrayHolder ints(SafeArrayCreateVector(VT_I4, 0, 2));
  std::int32_t seven = 7;
  ASSERT_EQ(SafeArrayPutElement(ints.get(), &i1, &seven), S_OK);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(ints.get(), &data), S_OK);
  EXPECT_EQ(static_cast<std::int32_t*>(data)[1], 7);
  // The access above holds a lock, so destruction is refused and the holder still owns a live
  // array. One unaccess releases the lock, and a second has nothing left to release.
  EXPECT_EQ(SafeArrayDestroy(ints.get()), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(ints.get()), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(ints.get()), E_UNEXPECTED);
}

TEST(SafeArray, VariantHoldingAnArrayCopiesDeeply) {
  plat::VariantHolder a, b;
  a.vt = VT_ARRAY | VT_UI1;
  a.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
  static_cast<BYTE*>(a.parray->pvData)[3] = 0xAB;
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  ASSERT_NE(b.parray, a.parray);
  EXPECT_EQ(static_cast<BYTE*>(b.parray->pvData)[3], 0xAB);
  // The bound is the element count followed by the lower bound. Growing from 4 to 6 keeps the byte
  // at index 3 and fills the new ones with zero.
  SAFEARRAYBOUND bigger{6, 0};
  ASSERT_EQ(SafeArrayRedim(b.parray, &bigger), S_OK);
  LONG ub = 0;
  SafeArrayGetUBound(b.parray, 1, &ub);
  EXPECT_EQ(ub, 5);
  EXPECT_EQ(static_cast<BYTE*>(b.parray->pvData)[3], 0xAB);
  EXPECT_EQ(static_cast<BYTE*>(b.parray->pvData)[5], 0);
}

}  // namespace
