/*
 * Starts the whole library with one call and checks the state each part is left in, then runs the
 * exit functions and checks that the timer, display, main window and file queue are down again.
 * Settings go in through the shared libsettings before the start, and the start reads them from
 * there. Two shorter tests cover asking for the processor speed without a timer and the
 * single-instance check.
 */
#include "movie_engine/cmn/cpu.h"
#include "movie_engine/cmn/lib.h"
#include "movie_engine/cmn/libtest.h"
#include "movie_engine/cmn/loadcall.h"
#include "movie_engine/cmn/memstd.h"
#include "movie_engine/cmn/project.h"
#include "tempdir.h"
#include "movie_engine/win/nfile.h"
#include "movie_engine/win/grfreq.h"
#include "movie_engine/win/mainwindow.h"
#include "movie_engine/win/palette.h"
#include "movie_engine/win/timer.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(LibraryStart, StartsItsPartsAndStopsTheirThreadsAtExit)
{
    NEEDS_A_DISPLAY();
    TempDir dir;
    // Set before initlibrary, which takes the display size from here: the projection centre
    // checked below is half of it, 640 / 2 = 320 and 480 / 2 = 240.
    libsettings.displaywidth = 640;
    libsettings.displayheight = 480;
    initlibrary();
    EXPECT_TRUE(memarenaready());
    EXPECT_GT(largestfreememclass(0), MEM_ARENA_SIZE - 128 * 1024);
    EXPECT_EQ(graphicsstate(), 7);
    EXPECT_TRUE(ismainwindowopen());
    EXPECT_EQ(libpalette[15], 0xFFFCFCFCu);
    EXPECT_STREQ(grfop_result(), nullptr);
    EXPECT_TRUE(timerrunning());
    EXPECT_EQ(libsettings.timerrate.load(), 240);
    EXPECT_TRUE(libcpu.detected);
    EXPECT_GT(libcpuhz.load(), 0u);
    EXPECT_EQ(libcpuhz.load() % 1000000, 0u);
    EXPECT_EQ(loadfilehook(), &loadfile_crccheck);
    EXPECT_STREQ(std::getenv("FX_GLIDE_NO_SPLASH"), "1");
    // Integer arithmetic: 30 * 1024 / 360 is 30720 / 360, cut down to 85.
    EXPECT_EQ(libprojection.hangle, 30 * 1024 / 360);
    EXPECT_EQ(libprojection.centrex, 320);
    EXPECT_EQ(libprojection.centrey, 240);

    std::string path = dir.write("probe", {1, 2, 3});
    EXPECT_EQ(syncexists(path.c_str(), 0), 1);

    librunexitfunctions();
    EXPECT_FALSE(timerrunning());
    EXPECT_EQ(graphicsstate(), 0);
    EXPECT_FALSE(ismainwindowopen());
    AbortCatcher aborts;
    // Queueing after the exit functions yields id 0 and a reported abort, which the catcher
    // records instead of ending the test.
    EXPECT_EQ(FILE_barrier(0, 0, 0), 0u);
    EXPECT_TRUE(aborts.saw("FILE_allocateop - FILE SYSTEM NOT INITIALIZED"));
    releasemem();
}

TEST(LibraryStart, ClockRateNeedsTheTimer)
{
    AbortCatcher aborts;
    stoptimer();
    EXPECT_EQ(getcpuspeed(), 0u);
    EXPECT_TRUE(aborts.saw("getcpuspeed - INITTIMER MUST BE INITIALIZED TO MEASURE CPU PERFORMANCE\n"));
    EXPECT_EQ(getclockrate(), 0u);
    EXPECT_TRUE(aborts.saw("getcpuspeed - INITTIMER REQUIRED TO DETERMINE CLOCK RATE\n"));
}

TEST(LibraryStart, TheOnlyCopyIsTold)
{
    TempDir dir;
    EXPECT_EQ(checksingleinstance("kob_lib_single"), 0);
    // A second call from the same process, with the same name, still answers 0.
    EXPECT_EQ(checksingleinstance("kob_lib_single"), 0);
    EXPECT_EQ(checksingleinstance(nullptr), 0);
}

} // namespace
