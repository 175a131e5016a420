// WebPage: the browser page a game runs in: its refreshes, its trips to the background, the folder the browser keeps, the player's files and the address's options.
#include "engine/WebPage.h"

#include "engine/Log.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <utility>

// The page's side, in library_page.js.
extern "C" {
char* page_option(const char* name, int* present);
char* page_kept_folder(int problem);
char* page_language();
char* page_own_address(const char* address);
int page_keep();
void page_listen();
void page_download(const char* name, const char* data, int size, const char* mime);
void page_show_message(const char* text);
void page_reload();
}

namespace eng {

namespace {

WebPage* gCurrent = nullptr;

std::string taken(char* text) {
    if (!text) return {};
    std::string out(text);
    std::free(text);
    return out;
}

void refresh(void* page) { static_cast<WebPage*>(page)->pageRefresh(emscripten_get_now() / 1000.0); }

} // namespace

WebPage::WebPage(double frameSeconds) : pacer_(frameSeconds), previous_(gCurrent) {
    gCurrent = this;
    page_listen();
}

WebPage::~WebPage() {
    emscripten_cancel_main_loop();
    gCurrent = previous_;
}

WebPage* WebPage::current() { return gCurrent; }

std::string WebPage::option(const std::string& name, const std::string& fallback) {
    int present = 0;
    std::string value = taken(page_option(name.c_str(), &present));
    return present ? value : fallback;
}

std::string WebPage::language() { return taken(page_language()); }

std::string WebPage::ownAddress(const std::string& address) { return taken(page_own_address(address.c_str())); }

std::string WebPage::keptFolder() {
    std::string folder = taken(page_kept_folder(0));
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string WebPage::keptFolderProblem() { return taken(page_kept_folder(1)); }

bool WebPage::keep() { return page_keep() == 0; }

void WebPage::setLifecycleHandlers(std::function<void()> hidden, std::function<void()> shown) {
    onHidden_ = std::move(hidden);
    onShown_ = std::move(shown);
}

void WebPage::setDownloadHandler(std::function<void()> requested) { onDownload_ = std::move(requested); }

void WebPage::setFileChosenHandler(std::function<void(const std::string&, const std::string&)> chosen) {
    onFileChosen_ = std::move(chosen);
}

void WebPage::download(const std::string& fileName, const std::string& bytes, const std::string& mimeType) {
    page_download(fileName.c_str(), bytes.data(), static_cast<int>(bytes.size()), mimeType.c_str());
}

void WebPage::showMessage(const std::string& text) {
    logLine("%s", text.c_str());
    page_show_message(text.c_str());
}

void WebPage::reload() { page_reload(); }

void WebPage::run(std::function<void(int)> frame) {
    frame_ = std::move(frame);
    emscripten_set_main_loop_arg(refresh, this, 0, false);
}

void WebPage::pageVisibility(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) {
        if (onHidden_) onHidden_();
    } else {
        // Nothing is owed for the time away: the game goes on from the refresh that shows it.
        pacer_.restart();
        if (onShown_) onShown_();
    }
}

void WebPage::pageDownloadRequested() {
    if (onDownload_) onDownload_();
}

void WebPage::pageFileChosen(const std::string& name, const std::string& bytes) {
    if (onFileChosen_) onFileChosen_(name, bytes);
}

void WebPage::pageRefresh(double nowSeconds) {
    const int frames = pacer_.framesDue(nowSeconds);
    if (frame_) frame_(frames);
}

} // namespace eng

// Called by library_page.js, each only while the program waits for nothing.
extern "C" {

EMSCRIPTEN_KEEPALIVE void page_visibility(int hidden) {
    if (eng::WebPage* page = eng::WebPage::current()) page->pageVisibility(hidden != 0);
}

EMSCRIPTEN_KEEPALIVE void page_download_requested() {
    if (eng::WebPage* page = eng::WebPage::current()) page->pageDownloadRequested();
}

EMSCRIPTEN_KEEPALIVE void page_file_chosen(const char* name, const char* data, int size) {
    // Copied before anything else runs: the page frees its buffers as soon as this call returns,
    // which it does early if the handler waits for the storage.
    const std::string fileName(name);
    const std::string bytes(data, static_cast<size_t>(size > 0 ? size : 0));
    if (eng::WebPage* page = eng::WebPage::current()) page->pageFileChosen(fileName, bytes);
}

EMSCRIPTEN_KEEPALIVE void page_hold(int held) {
    if (eng::WebPage* page = eng::WebPage::current()) page->pacer().setHeld(held != 0);
}

EMSCRIPTEN_KEEPALIVE void page_grant(int frames) {
    if (eng::WebPage* page = eng::WebPage::current()) page->pacer().grant(frames);
}

EMSCRIPTEN_KEEPALIVE double page_frames_granted() {
    eng::WebPage* page = eng::WebPage::current();
    return page ? static_cast<double>(page->pacer().framesGranted()) : 0;
}

} // extern "C"
