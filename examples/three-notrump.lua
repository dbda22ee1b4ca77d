-- Deals where South makes 3NT double-dummy after the lead of West's lowest
-- spade, with a statistic of South's tricks in no trump.
function filter()
  return N:hcp() + S:hcp() >= 25 and cantake(9, "S", "NT", "Sx")
end

function stats()
  count("South's tricks in NT", tricks(S, "NT"))
end
