# The two entry points of the README; each does its own set-up.
.PHONY: install build frontend host run test lint format bench clean

install:
	bash scripts/install.sh

frontend: install
	cd frontend && npm run build

host: frontend
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$$(nproc)

build: host

run: build
	bash scripts/run.sh

test: build
	bash scripts/test.sh

lint: install
	bash scripts/lint.sh

format: install
	bash scripts/format.sh

bench: build
	bash scripts/bench.sh $(NAME)

clean:
	rm -rf build frontend/dist test-results
