#pragma once

#include <thread>
#include <vector>

/** Calls the function from several threads at once and returns what each call gave. */
template <typename Function>
auto callFromThreads (size_t numThreads, Function function)
{
    std::vector<decltype (function())> results (numThreads);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < numThreads; ++i)
        threads.emplace_back ([&results, &function, i] { results[i] = function(); });

    for (auto& thread : threads)
        thread.join();

    return results;
}
