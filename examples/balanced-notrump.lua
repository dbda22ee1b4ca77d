-- North opens 1NT: a balanced hand of 15 to 17 high-card points.
-- Shows the deals in the "short" layout and counts what South holds.

function filter()
  return N:nt(15, 17)
end

function stats()
  count("North hcp", N:hcp())
  count("South hcp", S:hcp())
  count("South balanced", S:balanced())
  count("NS hcp", (N + S):hcp())
end
