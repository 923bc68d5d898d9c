// The helper's files in the host's asset tracking: listed by the scene's
// asset query, and offered as accessors through which a new file is set and
// the reference reloads.
#include "CoreInterfaceFixture.h"

#include "assets/AssetEnumCallback.h"
#include "assets/IAssetAccessor.h"
#include "assets/IAssetManager.h"
#include "helper/KelvaronsHelperAssets.h"

#include <string>
#include <vector>

namespace {

using namespace MaxSDK::AssetManagement;

// Keeps what an enumeration by accessors offers, and sets newFile through
// the first accessor when asked to.
class AccessorCollector : public IEnumAuxAssetsCallback {
public:
  void RecordAsset(const AssetUser& asset) override { recorded.push_back(asset.GetFileName().str()); }
  // Notes the file name before setting a new one, so declared keeps the old name even though the
  // set reloads the reference during the enumeration.
  void DeclareAsset(IAssetAccessor& accessor) override {
    declared.push_back(accessor.GetAsset().GetFileName().str());
    types.push_back(accessor.GetAssetType());
    // The size is 1 just after the first accessor was noted, so later accessors are listed but
    // left unchanged. An empty newFile makes this a plain listing.
    if (!newFile.empty() && declared.size() == 1)
      setAnswer = accessor.SetAsset(IAssetManager::GetInstance()->GetAsset(newFile.c_str(), accessor.GetAssetType()));
  }

  std::wstring newFile;
  // Stays false if no accessor is offered, so a true value also proves that the set was reached.
  bool setAnswer = false;
  std::vector<std::wstring> recorded;
  std::vector<std::wstring> declared;
  std::vector<AssetType> types;
};

class KelvaronsHelperAssetsTest : public CoreInterfaceFixture {
protected:
  // Saves a scene of one box named boxName to file of the test folder.
  std::wstring SaveBoxScene(const wchar_t* file, const wchar_t* boxName) {
    const std::wstring path = PathOf(file);
    // Resets before and after: the file holds the one box, and the box is gone from the scene
    // before a reference brings it in.
    Run(L"resetMaxFile #noPrompt\nbox name:\"" + std::wstring(boxName) + L"\"\nsaveMaxFile \"" + path +
        L"\" quiet:true\nresetMaxFile #noPrompt");
    return path;
  }
  // Used both to write script arguments and to build the expected printed lists, where strings
  // appear in quotes.
  static std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }
};

TEST_F(KelvaronsHelperAssetsTest, TheSceneAssetsListTheReferenceFilesAndTheMissingProxy) {
  const std::wstring main = SaveBoxScene(L"house.max", L"Roof");
  // No file is saved under this name, so the proxy counts as missing while the main file does not.
  const std::wstring proxy = PathOf(L"house_proxy.max");
  Run(L"r = Kelvarons.AddKelvaron " + Quoted(main) + L" proxyFileName:" + Quoted(proxy));
  ASSERT_NE(Node(L"Roof"), nullptr);
  EXPECT_EQ(Run(L"getSceneAssets()"), L"#(" + Quoted(main) + L", " + Quoted(proxy) + L")");
  EXPECT_EQ(Run(L"getSceneAssets missing:true"), L"#(" + Quoted(proxy) + L")");
}

TEST_F(KelvaronsHelperAssetsTest, AnEmptyProxyOffersOneAccessorThroughWhichANewFileReloads) {
  // The two files differ in their box name, so the node present shows which file is loaded.
  const std::wstring first = SaveBoxScene(L"first.max", L"Roof");
  const std::wstring second = SaveBoxScene(L"second.max", L"Chimney");
  Run(L"r = Kelvarons.AddKelvaron " + Quoted(first));
  ASSERT_NE(Node(L"Roof"), nullptr);

  AccessorCollector collector;
  collector.newFile = second;
  GetCOREInterface()->EnumAuxFiles(collector, FILE_ENUM_ACCESSOR_INTERFACE);
  // The proxy name is empty and gets no accessor, so the main file is the single entry.
  EXPECT_EQ(collector.declared, std::vector<std::wstring>{first});
  EXPECT_EQ(collector.types, std::vector<AssetType>{kExternalLink});
  EXPECT_TRUE(collector.recorded.empty()) << "nothing is recorded when accessors are asked for";
  EXPECT_TRUE(collector.setAnswer);
  // Compares inside the script, so the answer is plain true and does not depend on how a path is
  // printed.
  EXPECT_EQ(Run(L"r.FileName == " + Quoted(second)), L"true");
  EXPECT_EQ(Node(L"Roof"), nullptr) << "the reference reloaded from the new file";
  EXPECT_NE(Node(L"Chimney"), nullptr);
}

TEST(KelvaronsHelperAssetAccessor, WithoutABlockTheAssetIsEmptyAndCannotBeSet) {
  // A null block must be tolerated: reading gives an asset with the invalid id and setting answers
  // false.
  KelvaronsHelperAssetAccessor accessor(nullptr, PB_FILE_NAME);
  EXPECT_EQ(accessor.GetAsset().GetId(), kInvalidId);
  EXPECT_FALSE(accessor.SetAsset(IAssetManager::GetInstance()->GetAsset(L"C:/x.max", kExternalLink)));
}

} // namespace
