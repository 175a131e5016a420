// WebPage: the browser page a game runs in: its refreshes, its trips to the background, the folder the browser keeps, the player's files and the address's options.
#pragma once

#include "engine/FramePacer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace eng {

// One per program: the page's events reach the object that was made last (and is still alive),
// the way nodes reach the newest director.
//
// The kept folder is mounted over the browser's storage (IndexedDB) and read back from it by the
// page's start-up, before the program runs. From then on every durable write in it (a sync of a
// file or a folder, a deletion) returns only once the browser has stored the folder as it stands,
// all of it in one transaction, or fails as a full disk would: a save that returns true is kept,
// and the next one starts after it. While the program waits for the storage no frame runs and
// nothing of the page reaches it; what arrives meanwhile is handed over as soon as the wait ends.
class WebPage {
public:
    explicit WebPage(double frameSeconds);
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    static WebPage* current();

    // The value of `name` in the address's query (?name=value&...), decoded; `fallback` when the
    // query does not name it. A name given without a value reads as "".
    static std::string option(const std::string& name, const std::string& fallback = "");
    // The address, resolved against the page's, when it is of the page's own site; "" otherwise, so
    // that a link's query cannot send the page to fetch from elsewhere.
    static std::string ownAddress(const std::string& address);
    // The browser's language, as it tells pages ("ko-KR", "en-GB"...).
    static std::string language();

    // The folder the browser keeps, with a trailing '/'; "" when the page keeps none, or when the
    // browser's storage could not be opened (then keptFolderProblem() says why).
    static std::string keptFolder();
    static std::string keptFolderProblem();
    // Stores the kept folder as it stands now; false when the storage refused it.
    static bool keep();

    // hidden: the page was hidden or is being left (visibilitychange to hidden, pagehide); shown:
    // it is seen again. Each is told once per change.
    void setLifecycleHandlers(std::function<void()> hidden, std::function<void()> shown);
    bool isHidden() const { return hidden_; }

    // The page's download button, and the file the player chose with its file chooser (name and
    // bytes). Browsers open choosers and start downloads only from a touch of the player's, so the
    // page's own buttons ask; the program answers.
    void setDownloadHandler(std::function<void()> requested);
    void setFileChosenHandler(std::function<void(const std::string& name, const std::string& bytes)> chosen);
    static void download(const std::string& fileName, const std::string& bytes, const std::string& mimeType);
    // A line for the player beside the game (the page's status line).
    static void showMessage(const std::string& text);
    static void reload();

    // Starts the refreshes: each calls `frame` with the game frames it owes (FramePacer). Returns at
    // once; the page goes on after the program's main returns.
    void run(std::function<void(int frames)> frame);
    FramePacer& pacer() { return pacer_; }

    // For the page's events; not for the program.
    void pageVisibility(bool hidden);
    void pageDownloadRequested();
    void pageFileChosen(const std::string& name, const std::string& bytes);
    void pageRefresh(double nowSeconds);

private:
    FramePacer pacer_;
    std::function<void()> onHidden_, onShown_, onDownload_;
    std::function<void(const std::string&, const std::string&)> onFileChosen_;
    std::function<void(int)> frame_;
    bool hidden_ = false;
    WebPage* previous_ = nullptr;
};

} // namespace eng
