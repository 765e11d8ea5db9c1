/*
 * Assembles the application context from the packed assets, on a thread whose stack size is chosen
 * here. The caller blocks until that thread ends, so the two never use the job at the same time.
 */
#include "platform/app_context.hpp"

#include <pthread.h>

#include "commands/file_error.hpp"
#include "platform/content_policy.hpp"

namespace scriptory {

AppContext build_app_context(const PackedAssetTable& assets) {
    AppContext context;
    // Only the address is kept, so the table must outlive the context.
    context.assets = &assets;
    context.policy_header = policy_with_script_hashes(kConfiguredPolicy, assets.script_hashes);
    return context;
}

namespace {

struct ContextJob {
    const PackedAssetTable* assets;
    AppContext context;
};

void* run_context_job(void* raw) {
    auto* job = static_cast<ContextJob*>(raw);
    job->context = build_app_context(*job->assets);
    return nullptr;
}

}  // namespace

Result<AppContext> build_app_context_on_own_thread(const PackedAssetTable& assets) {
    // The thread works on this local object, which is why the join must come before the return.
    ContextJob job{&assets, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, kContextStackBytes);
    pthread_t thread;
    // These calls return their error code directly. After a failure `thread` holds no thread, so
    // the join is reached only when error is 0.
    if (error == 0) error = pthread_create(&thread, &attributes, run_context_job, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        return Result<AppContext>::failure("не удалось запустить поток контекста: " +
                                           system_error_text(error));
    pthread_join(thread, nullptr);
    return std::move(job.context);
}

}  // namespace scriptory
