/*
 * Offers the "Table Data" custom attribute through the class directory and manages its single
 * parameter block. A new attribute receives the block from the descriptor in its constructor;
 * loading and cloning skip that step because the block arrives another way.
 */
#include "TableDataAttrib.h"

#include "plugins/ClassDirectory.h"

namespace {

class TableDataAttribClassDesc : public ClassDesc2 {
public:
  int IsPublic() override { return 1; }
  void* Create(BOOL loading) override { return static_cast<Animatable*>(new TableDataAttrib(loading)); }
  const MCHAR* ClassName() override { return L"Table Data"; }
  const MCHAR* NonLocalizedClassName() override { return ClassName(); }
  // Differs from the displayed class name by having no space, so it can be written as one word in
  // a script, as in custAttributes.add obj TableData.
  const MCHAR* InternalName() override { return L"TableData"; }
  SClass_ID SuperClassID() override { return CUST_ATTRIB_CLASS_ID; }
  Class_ID ClassID() override { return TABLE_DATA_ATTRIB_CLASS_ID; }
  const MCHAR* Category() override { return L"Host"; }
};

TableDataAttribClassDesc tableDataDesc;
// The table starts with three entries, and Default gives the value 0 for an entry, so a new
// attribute holds 0, 0, 0.
ParamBlockDesc2 tableDataParams(0, L"TableDataParameters", 0, &tableDataDesc, P_AUTO_CONSTRUCT, 0,
                                {
                                    ParamDef(TableDataAttrib::kValues, L"values", TYPE_FLOAT_TAB, 0).Default(0.0f).TabSize(3),
                                });

[[maybe_unused]] const bool kRegistered = [] {
  std::wstring whyNot;
  return GetClassDirectory().AddClass(&tableDataDesc, whyNot);
}();

} // namespace

TableDataAttrib::TableDataAttrib(BOOL loading) {
  if (!loading) tableDataDesc.MakeAutoParamBlocks(this);
}

void TableDataAttrib::GetClassName(MSTR& s, bool /*localized*/) { s = MSTR::Literal(L"Table Data"); }

const MCHAR* TableDataAttrib::GetName(bool /*localized*/) { return L"Table Data"; }

ReferenceTarget* TableDataAttrib::Clone(RemapDir& remap) {
  auto* copy = new TableDataAttrib(TRUE);
  CloneBlockInto(copy, remap);
  BaseClone(this, copy, remap);
  return copy;
}
