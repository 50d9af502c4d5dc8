#include "platform/webkitgtk/downloads.h"

#include <utility>

#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"

namespace quendrix::platform::webkitgtk {

namespace {

// One WebKitDownload as the delegate sees it. The download's signals hold it until the
// download has ended; it holds the download only until then.
class DownloadAdapter final : public Download,
                              public std::enable_shared_from_this<DownloadAdapter> {
 public:
  explicit DownloadAdapter(WebKitDownload* download) : download_(glib::retainGRef(download)) {}

  void watch();

  void writeTo(const std::filesystem::path& file, Ended ended) override {
    if (!download_) {
      ended(false);  // it failed while the delegate was deciding
      return;
    }
    const std::optional<std::string> destination = downloadDestination(file);
    if (!destination) {
      ended(false);
      cancel();
      return;
    }
    ended_ = std::move(ended);
    // The caller made the file, empty, for this download alone.
    webkit_download_set_allow_overwrite(download_.get(), TRUE);
    webkit_download_set_destination(download_.get(), destination->c_str());
  }

  void cancel() override {
    if (download_) {
      webkit_download_cancel(download_.get());
    }
  }

  void observeProgress(Progress progress) override { progress_ = std::move(progress); }

 private:
  void failed() { failed_ = true; }
  void progressed() {
    if (download_ && progress_) {
      progress_(webkit_download_get_estimated_progress(download_.get()));
    }
  }
  void finished() {
    // Emitted after failed too, once per download.
    const auto download = std::exchange(download_, nullptr);
    progress_ = nullptr;
    if (const auto ended = std::exchange(ended_, nullptr)) {
      ended(!failed_);
    }
  }

  glib::GRefPtr<WebKitDownload> download_;
  Ended ended_;
  Progress progress_;
  bool failed_ = false;
};

using SharedDownload = std::shared_ptr<DownloadAdapter>;

void DownloadAdapter::watch() {
  const auto self = [this] { return std::make_unique<SharedDownload>(shared_from_this()); };
  glib::connectSignal(
      download_.get(), "failed",
      +[](WebKitDownload*, GError*, gpointer data) noexcept {
        (*static_cast<SharedDownload*>(data))->failed();
      },
      self());
  glib::connectSignal(
      download_.get(), "notify::estimated-progress",
      +[](WebKitDownload*, GParamSpec*, gpointer data) noexcept {
        (*static_cast<SharedDownload*>(data))->progressed();
      },
      self());
  glib::connectSignal(
      download_.get(), "finished",
      +[](WebKitDownload*, gpointer data) noexcept {
        (*static_cast<SharedDownload*>(data))->finished();
      },
      self());
}

struct Started {
  WebKitWebView* view;  // compared, never used: the view outlives the handler
  std::weak_ptr<WebViewDelegate> delegate;
};

gboolean decideDestination(WebViewDelegate& delegate, WebKitDownload* download,
                           gchar* suggestedFilename) noexcept {
  auto adapter = std::make_shared<DownloadAdapter>(download);
  adapter->watch();
  delegate.decideDownloadDestination(adapter, suggestedFilename ? suggestedFilename : "");
  // Answered later, once the delegate knows.
  return TRUE;
}

// Nobody is left to ask where it goes.
gboolean unheardDestination(WebKitDownload* download, gchar*) noexcept {
  webkit_download_cancel(download);
  return TRUE;
}

void downloadStarted(GObject*, WebKitDownload* download, gpointer data) noexcept {
  const auto& started = *static_cast<Started*>(data);
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) {
    webkit_download_cancel(download);  // nobody to ask where it goes
    return;
  }
  if (view != started.view) {
    return;  // another view's
  }
  glib::connectWeak(download, "decide-destination", started.delegate, decideDestination,
                    unheardDestination);
}

}  // namespace

gulong answerDownloads(GObject* source, WebKitWebView* view,
                       std::weak_ptr<WebViewDelegate> delegate) {
  return glib::connectSignal(source, "download-started", downloadStarted,
                             std::make_unique<Started>(Started{view, std::move(delegate)}));
}

GObject* downloadSource(const WebSession& session) {
#if GTK_MAJOR_VERSION >= 4
  return G_OBJECT(session.network.get());
#else
  return G_OBJECT(session.context.get());
#endif
}

}  // namespace quendrix::platform::webkitgtk
