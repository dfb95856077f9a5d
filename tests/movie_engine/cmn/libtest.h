// Helpers for the engine library's tests: aborts caught through the
// before-abort filter, and log lines caught on their way out.
#pragma once

#include "movie_engine/cmn/lib.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Catches every abort message (on any thread) and cancels the abort, so that
// the failing call returns to its caller.
class AbortCatcher {
public:
    AbortCatcher()
    {
        std::lock_guard<std::mutex> hold(mutex());
        store().clear();
        setabortfilter(&take);
    }
    ~AbortCatcher() { setabortfilter(nullptr); }

    std::vector<std::string> messages() const
    {
        std::lock_guard<std::mutex> hold(mutex());
        return store();
    }
    // True when some message begins with the text.
    bool saw(const std::string& start) const
    {
        for (const std::string& m : messages())
            if (m.compare(0, start.size(), start) == 0) return true;
        return false;
    }
    size_t count() const { return messages().size(); }

private:
    static int take(const char* message)
    {
        std::lock_guard<std::mutex> hold(mutex());
        store().push_back(message);
        return 0;
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& store()
    {
        static std::vector<std::string> s;
        return s;
    }
};

class LogCatcher {
public:
    LogCatcher()
    {
        std::lock_guard<std::mutex> hold(mutex());
        store().clear();
        setliblogoutput(&take);
    }
    ~LogCatcher() { setliblogoutput(nullptr); }
    std::string text() const
    {
        std::lock_guard<std::mutex> hold(mutex());
        return store();
    }

private:
    static void take(const char* text)
    {
        std::lock_guard<std::mutex> hold(mutex());
        store() += text;
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::string& store()
    {
        static std::string s;
        return s;
    }
};

// Sets the library's error switch for one scope.
class ErrorsOn {
public:
    explicit ErrorsOn(int on) : saved_(libsettings.errorson.exchange(on)) {}
    ~ErrorsOn() { libsettings.errorson.store(saved_); }

private:
    int saved_;
};

// Ends the test program when what runs under it has not returned in time:
// for tests whose fault is a wait for ever, which would otherwise hold the
// whole suite until its time-out (and a thread stuck in a lock would hang
// the tear-down too).
class Deadline {
public:
    Deadline(int seconds, const char* what)
        : watcher_([this, seconds, what] {
              std::unique_lock<std::mutex> hold(mutex_);
              if (!done_cv_.wait_for(hold, std::chrono::seconds(seconds), [this] { return done_; })) {
                  std::fprintf(stderr, "%s did not end within %d s\n", what, seconds);
                  std::_Exit(1);
              }
          })
    {
    }
    ~Deadline()
    {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        watcher_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread watcher_;
};
