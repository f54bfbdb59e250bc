// Finding a mesh's odd edges and closing its simple holes.
#include "tools/object/mesh_holes.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace tools {
namespace {

std::array<int, 3> corners_of(const MeshFace& face) { return {face.i, face.j, face.k}; }

// Whether the face walks from `from` to `to` along one of its sides.
bool walks(const MeshFace& face, int from, int to) {
  const std::array<int, 3> c = corners_of(face);
  for (int k = 0; k < 3; ++k) {
    if (c[k] == from && c[(k + 1) % 3] == to) return true;
  }
  return false;
}

}  // namespace

OddEdges odd_edges_of(const Mesh& mesh) {
  std::map<std::pair<int, int>, std::vector<int>> faces_of_edge;
  for (std::size_t n = 0; n < mesh.faces.size(); ++n) {
    const std::array<int, 3> c = corners_of(mesh.faces[n]);
    for (int k = 0; k < 3; ++k) {
      const int a = c[k], b = c[(k + 1) % 3];
      faces_of_edge[{std::min(a, b), std::max(a, b)}].push_back(static_cast<int>(n));
    }
  }
  OddEdges odd;
  for (auto& [edge, faces] : faces_of_edge) {
    if (faces.size() == 2) continue;
    MeshEdge found{edge.first, edge.second, std::move(faces)};
    (found.faces.size() == 1 ? odd.open : odd.overshared).push_back(std::move(found));
  }
  return odd;
}

Holes holes_of(const Mesh& mesh, const std::vector<MeshEdge>& open) {
  // Each open edge as the hole's outline runs along it: against its face's turn, as a neighbour would.
  std::multimap<int, int> outline_from;  // vertex -> the vertex the outline goes on to
  std::map<int, int> arriving;           // vertex -> how many outline edges arrive at it
  for (const MeshEdge& edge : open) {
    const bool forward = walks(mesh.faces[edge.faces.front()], edge.low, edge.high);
    const int from = forward ? edge.high : edge.low, to = forward ? edge.low : edge.high;
    outline_from.emplace(from, to);
    ++arriving[to];
  }
  const auto simple = [&](int vertex) { return outline_from.count(vertex) == 1 && arriving[vertex] == 1; };
  // Every vertex of a simple loop is simple, so a walk from any of them goes round the whole loop; a walk
  // that meets a vertex where outlines meet is no simple loop.
  Holes holes;
  std::map<int, bool> walked;
  std::size_t edges_in_loops = 0;
  for (const auto& [start, next] : outline_from) {
    if (walked[start]) continue;
    std::vector<int> loop;
    bool closed = false;
    for (int vertex = start; simple(vertex) && !walked[vertex];) {
      walked[vertex] = true;
      loop.push_back(vertex);
      vertex = outline_from.find(vertex)->second;
      closed = vertex == start;
    }
    if (closed && loop.size() >= 3) {
      edges_in_loops += loop.size();
      holes.loops.push_back(std::move(loop));
    }
  }
  holes.edges_off_loops = open.size() - edges_in_loops;
  return holes;
}

std::size_t close_holes(Mesh& mesh, const Holes& holes, PolygonCutBudget& budget) {
  const std::size_t before = mesh.faces.size();
  for (const std::vector<int>& loop : holes.loops) cut_polygon(mesh.vertices, loop, budget, mesh.faces);
  return mesh.faces.size() - before;
}

}  // namespace tools
