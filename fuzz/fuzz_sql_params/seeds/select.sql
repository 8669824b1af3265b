select * from t where a = :A and b = ':x' -- :c
 and d = :a