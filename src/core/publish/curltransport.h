#pragma once

#include "transport.h"

namespace kiv::core {

// The transfers through libcurl. Each call drives its own handle through curl's multi
// interface in short polls, so that a set cancel flag ends it at once.
class CurlTransport : public Transport {
public:
    explicit CurlTransport(TransferOptions options = {});

    TransferResult get(const std::string &url, HttpReceiver &receiver, const std::atomic<bool> *cancel) override;
    UploadResult upload(const UploadTarget &target, const std::string &localFile, const StageFn &stage,
                        const ProgressFn &progress, const std::atomic<bool> *cancel) override;

    // The German text of a libcurl error number.
    static std::string errorText(int code, long status = 0);

private:
    TransferOptions m_options;
};

} // namespace kiv::core
