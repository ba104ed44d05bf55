// A quit requested from a message callback that has run a nested message loop
// (as after every message box) must end the main loop. On Linux the nested
// loop once left the main loop asleep in poll() for good; this program then
// never returns and the watchdog fails it.

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::atomic<bool> ended { false };

    std::thread watchdog ([&ended]
                          {
                              for (int i = 0; i < 200 && ! ended; ++i)
                                  std::this_thread::sleep_for (std::chrono::milliseconds (50));

                              if (! ended)
                              {
                                  std::fprintf (stderr, "FAIL: the main loop did not end after the quit request\n");
                                  std::_Exit (1);
                              } });

    for (int round = 0; round < 3; ++round)
    {
        juce::MessageManager::callAsync ([]
                                         {
                                             juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
                                             juce::MessageManager::getInstance()->stopDispatchLoop(); });
        juce::MessageManager::getInstance()->runDispatchLoop();

        if (round == 0)
            break; // a stopped message manager stays stopped
    }

    ended = true;
    watchdog.join();
    std::printf ("PASS: the main loop ended\n");
    return 0;
}
