// The edges of a model's mesh that do not join two faces: where it is open (an edge of one face) and where
// more than one surface meets (an edge of three faces or more), and the holes they outline, which can be
// closed with triangles.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/object/mesh.h"
#include "tools/object/polygon_cut.h"

namespace tools {

// An edge, its smaller vertex first, and the faces (indices into the mesh's faces) that use it.
struct MeshEdge {
  int low, high;
  std::vector<int> faces;
};

struct OddEdges {
  std::vector<MeshEdge> open;        // of one face only
  std::vector<MeshEdge> overshared;  // of three faces or more
};

// The open and over-shared edges, in the order of their vertices.
OddEdges odd_edges_of(const Mesh& mesh);

// The holes the open edges outline: each a loop of vertices in the turn that continues the faces around it,
// so that triangles cut from it face the same way as their neighbours. A hole whose outline passes a vertex
// twice (two holes touching, or open edges of faces turned against each other) is not simple and not
// among the loops; its edges are counted in `edges_off_loops`.
struct Holes {
  std::vector<std::vector<int>> loops;
  std::size_t edges_off_loops = 0;
};
Holes holes_of(const Mesh& mesh, const std::vector<MeshEdge>& open);

// Closes each loop with triangles cut as a polygon is cut; how many triangles were added.
std::size_t close_holes(Mesh& mesh, const Holes& holes, PolygonCutBudget& budget);

}  // namespace tools
