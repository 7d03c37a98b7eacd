#pragma once
// OfflineRemuxPassIndex: the offline index as the remux pass sees it (RemuxPass.h): the downloads
// folder, every download record of every account, and pointing a record at its rewritten file.
//
// Threads: main thread only, as the index. The index must outlive this object.
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/remux/RemuxPass.h"

namespace ostrel {

class OfflineRemuxPassIndex final : public RemuxPassIndex {
public:
    explicit OfflineRemuxPassIndex(OfflineIndex &index) : m_index(index) {}

    QString filesDirectory() const override { return m_index.filesDirectory(); }
    std::vector<Download> downloads() override;
    std::optional<std::string> currentFileName(const std::string &accountKey, const std::string &itemKey) override;
    bool replaceFile(const std::string &accountKey, const std::string &itemKey, const std::string &fileName,
                     int64_t bytes) override;

private:
    OfflineIndex &m_index;
};

} // namespace ostrel
