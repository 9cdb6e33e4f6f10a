// The key trie of the engine data against two library layouts over the same
// key strings: a succinct LOUDS trie (libmarisa) and a double-array trie
// (libdatrie). Sizes are counters of BM_TrieSizes; the walks are what the
// search does on the trie:
//   ExactWalk    from every position of a run, the nodes spelled by the keys
//                that follow, and whether each has words (offer_exact_words);
//   Children     the children of every node the exact walks reach (what the
//                typo walk's insertions and substitutions enumerate).
// libmarisa's public interface has no node-by-node walk: its exact walk is a
// common-prefix search over the key ids, and it cannot enumerate children.
// Run with --benchmark_repetitions=N and read the medians.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <datrie/trie.h>
#include <marisa.h>

#include "engine/engine.h"

namespace {

using tolva::engine::Engine;
using tolva::engine::NodeIndex;
using tolva::engine::Trie;

// The runs of the engine benchmark, spaces dropped (the walks skip them).
std::string without_spaces(std::string run) {
    std::erase(run, ' ');
    return run;
}
const std::string twenty_keys = "ji3g45j/jp6su3cl3xu4";
std::string long_run() {
    const std::string sentence = "su3cl3 ji3g4 5j/pj6 2u04dl3 uai6uu;4 fu4tj/ 5jj/ ";
    std::string run;
    while (run.size() < 180) run += sentence;
    run.resize(180);
    return without_spaces(run);
}

struct DatrieDeleter {
    void operator()(::Trie* trie) const { trie_free(trie); }
    void operator()(TrieState* state) const { trie_state_free(state); }
    void operator()(AlphaMap* map) const { alpha_map_free(map); }
};

struct Layouts {
    explicit Layouts(Engine e) : engine(std::move(e)) {}
    Engine engine;
    std::vector<std::string> keys;     // key strings of the nodes with words
    std::vector<NodeIndex> key_nodes;  // their nodes
    marisa::Trie marisa;
    std::vector<NodeIndex> marisa_nodes;  // node by marisa key id
    std::unique_ptr<::Trie, DatrieDeleter> datrie;
};

Engine embedded_engine() {
    tolva::engine::EngineOrError built = Engine::from_embedded();
    if (const std::string* error = tolva::engine::error_of(built)) throw std::runtime_error(*error);
    return std::move(std::get<Engine>(built));
}

const Layouts& layouts() {
    static const std::unique_ptr<Layouts> built = [] {
        auto l = std::make_unique<Layouts>(embedded_engine());
        const Trie& trie = l->engine.nodes;
        // Every key string that has words, depth first.
        std::vector<std::pair<NodeIndex, std::string>> stack{{Trie::root, std::string()}};
        while (!stack.empty()) {
            auto [node, key] = std::move(stack.back());
            stack.pop_back();
            if (node != Trie::root && !trie.words(node).empty()) {
                l->keys.push_back(key);
                l->key_nodes.push_back(node);
            }
            const tolva::engine::NodeRange children = trie.children(node);
            for (NodeIndex c = children.first; c < children.last; ++c) {
                stack.emplace_back(c, key + static_cast<char>(trie.key_of(c)));
            }
        }

        marisa::Keyset keyset;
        for (const std::string& key : l->keys) keyset.push_back(key.data(), key.size());
        l->marisa.build(keyset);
        l->marisa_nodes.assign(l->marisa.num_keys(), 0);
        for (std::size_t k = 0; k < keyset.size(); ++k) l->marisa_nodes[keyset[k].id()] = l->key_nodes[k];

        std::unique_ptr<AlphaMap, DatrieDeleter> alphabet(alpha_map_new());
        alpha_map_add_range(alphabet.get(), 0x21, 0x7e);
        l->datrie.reset(trie_new(alphabet.get()));
        std::vector<AlphaChar> wide;
        for (std::size_t k = 0; k < l->keys.size(); ++k) {
            wide.assign(l->keys[k].begin(), l->keys[k].end());
            wide.push_back(0);
            trie_store(l->datrie.get(), wide.data(), static_cast<TrieData>(l->key_nodes[k]));
        }
        return l;
    }();
    return *built;
}

void BM_TrieSizes(benchmark::State& state) {
    const Layouts& l = layouts();
    for (auto _ : state) benchmark::DoNotOptimize(l.keys.size());
    const double nodes = static_cast<double>(l.engine.nodes.node_count());
    // Per node: the edge label and the two 16-bit starts, a 32-bit pair of
    // bases per 256 nodes; the 16-bit score bound the typo walk prunes by
    // comes on top (the libraries have no room for a bound per node).
    state.counters["keys"] = static_cast<double>(l.keys.size());
    state.counters["csr_nodes"] = nodes;
    state.counters["csr_MB"] = (nodes * 5.0 + (nodes / 256.0 + 1.0) * 8.0) / 1e6;
    state.counters["csr_with_bounds_MB"] = (nodes * 7.0 + (nodes / 256.0 + 1.0) * 8.0) / 1e6;
    state.counters["marisa_MB"] = static_cast<double>(l.marisa.io_size()) / 1e6;
    state.counters["marisa_nodes"] = static_cast<double>(l.marisa.num_nodes());
    state.counters["datrie_MB"] = static_cast<double>(trie_get_serialized_size(l.datrie.get())) / 1e6;
}
BENCHMARK(BM_TrieSizes)->Iterations(1);

void csr_exact_walk(benchmark::State& state, const std::string& run) {
    const Trie& trie = layouts().engine.nodes;
    for (auto _ : state) {
        std::uint64_t found = 0;
        for (std::size_t i = 0; i < run.size(); ++i) {
            NodeIndex node = Trie::root;
            for (std::size_t r = i; r < run.size(); ++r) {
                node = trie.child(node, static_cast<char32_t>(run[r]));
                if (node == tolva::engine::no_node) break;
                if (!trie.words(node).empty()) found += node;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

void datrie_exact_walk(benchmark::State& state, const std::string& run) {
    const Layouts& l = layouts();
    std::unique_ptr<TrieState, DatrieDeleter> walker(trie_root(l.datrie.get()));
    for (auto _ : state) {
        std::uint64_t found = 0;
        for (std::size_t i = 0; i < run.size(); ++i) {
            trie_state_rewind(walker.get());
            for (std::size_t r = i; r < run.size(); ++r) {
                if (!trie_state_walk(walker.get(), static_cast<AlphaChar>(run[r]))) break;
                if (trie_state_is_terminal(walker.get()))
                    found += static_cast<std::uint64_t>(trie_state_get_data(walker.get()));
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

void marisa_exact_walk(benchmark::State& state, const std::string& run) {
    const Layouts& l = layouts();
    marisa::Agent agent;
    for (auto _ : state) {
        std::uint64_t found = 0;
        for (std::size_t i = 0; i < run.size(); ++i) {
            agent.set_query(run.data() + i, run.size() - i);
            while (l.marisa.common_prefix_search(agent)) found += l.marisa_nodes[agent.key().id()];
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_ExactWalk20Keys_Csr(benchmark::State& state) { csr_exact_walk(state, twenty_keys); }
void BM_ExactWalk20Keys_DoubleArray(benchmark::State& state) { datrie_exact_walk(state, twenty_keys); }
void BM_ExactWalk20Keys_Marisa(benchmark::State& state) { marisa_exact_walk(state, twenty_keys); }
void BM_ExactWalk180Chars_Csr(benchmark::State& state) { csr_exact_walk(state, long_run()); }
void BM_ExactWalk180Chars_DoubleArray(benchmark::State& state) { datrie_exact_walk(state, long_run()); }
void BM_ExactWalk180Chars_Marisa(benchmark::State& state) { marisa_exact_walk(state, long_run()); }
BENCHMARK(BM_ExactWalk20Keys_Csr)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactWalk20Keys_DoubleArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactWalk20Keys_Marisa)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactWalk180Chars_Csr)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactWalk180Chars_DoubleArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactWalk180Chars_Marisa)->Unit(benchmark::kMicrosecond);

// The key strings the exact walks of the 180-character run reach.
std::vector<std::string> reached_prefixes() {
    const std::string run = long_run();
    const Trie& trie = layouts().engine.nodes;
    std::vector<std::string> prefixes;
    for (std::size_t i = 0; i < run.size(); ++i) {
        NodeIndex node = Trie::root;
        for (std::size_t r = i; r < run.size(); ++r) {
            node = trie.child(node, static_cast<char32_t>(run[r]));
            if (node == tolva::engine::no_node) break;
            prefixes.push_back(run.substr(i, r + 1 - i));
        }
    }
    return prefixes;
}

void BM_Children_Csr(benchmark::State& state) {
    const Trie& trie = layouts().engine.nodes;
    std::vector<NodeIndex> nodes;
    for (const std::string& prefix : reached_prefixes()) {
        nodes.push_back(trie.find(std::u32string(prefix.begin(), prefix.end())));
    }
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const NodeIndex node : nodes) {
            const tolva::engine::NodeRange children = trie.children(node);
            for (NodeIndex c = children.first; c < children.last; ++c) sum += trie.key_of(c);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["nodes"] = static_cast<double>(nodes.size());
}
BENCHMARK(BM_Children_Csr)->Unit(benchmark::kMicrosecond);

void BM_Children_DoubleArray(benchmark::State& state) {
    const Layouts& l = layouts();
    std::vector<std::unique_ptr<TrieState, DatrieDeleter>> states;
    for (const std::string& prefix : reached_prefixes()) {
        states.emplace_back(trie_root(l.datrie.get()));
        for (const char c : prefix) trie_state_walk(states.back().get(), static_cast<AlphaChar>(c));
    }
    AlphaChar chars[256];
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const auto& s : states) {
            const int count = trie_state_walkable_chars(s.get(), chars, 256);
            for (int k = 0; k < count; ++k) sum += chars[k];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["nodes"] = static_cast<double>(states.size());
}
BENCHMARK(BM_Children_DoubleArray)->Unit(benchmark::kMicrosecond);

}  // namespace
